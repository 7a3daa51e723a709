#pragma once
// One desktop notification through the desktop's `notify-send`, shared by the reminder check and the
// settings page's test button.
#include <string>

namespace tavrine {

// Whether it could be started and how it ended are of no concern to the callers; a notifier that hangs
// is ended after a few seconds.
void show_os_notification(const std::string& title, const std::string& body);

}  // namespace tavrine
