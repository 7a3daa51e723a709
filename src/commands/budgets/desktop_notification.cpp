#include "commands/budgets/desktop_notification.h"

#include <chrono>

#include "lib/child_process.h"

namespace tavrine {

namespace {
constexpr std::chrono::seconds kNotifierWait{3};
}  // namespace

void show_os_notification(const std::string& title, const std::string& body) {
    // "--" ends the options, so a title or body that begins with "-" is shown as text.
    ChildOptions options;
    options.quiet = true;
    options.timeout = kNotifierWait;
    (void)run_child({"notify-send", "-a", "Tavrine", "-u", "normal", "--", title, body}, options);
}

}  // namespace tavrine
