#include "commands/budgets/desktop_notification.h"

#include <chrono>

#include "lib/process_runner.h"

namespace tavrine {

namespace {
constexpr std::chrono::seconds kNotifierWait{3};
}  // namespace

void show_os_notification(const std::string& title, const std::string& body) {
    // "--" ends the options, so a title or body that begins with "-" is shown as text.
    (void)run_process({"notify-send", "-a", "Tavrine", "-u", "normal", "--", title, body}, kNotifierWait);
}

}  // namespace tavrine
