#pragma once
// Measurement runs drive the program through WebKitWebDriver, which can only run scripts once a page has
// loaded. To see what happens before that (the first frames, the main module, the first render), a run
// started with --automation may name a script in TAVRINE_AUTOMATION_PRELOAD: it is injected at document
// start into the top frame of the application's origin, before the bridge. Without --automation the
// variable is never read. A start measured as a user starts it has no driver to read the script's
// figures; with a preload the page's console is therefore written to standard error, where the
// measurement reads them.
#include <webkit2/webkit2.h>

namespace tavrine::platform {

// Adds the named script to the view's content manager when the variable names a readable file, and
// has the view write its console to standard error; otherwise does nothing.
void add_automation_preload(WebKitWebView* view);

}  // namespace tavrine::platform
