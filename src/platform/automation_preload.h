#pragma once
// Measurement runs drive the program through WebKitWebDriver, which can only run scripts once a page has
// loaded. To see what happens before that (the first frames, the main module, the first render), a run
// started with --automation may name a script in TAVRINE_AUTOMATION_PRELOAD: it is injected at document
// start into the top frame of the application's origin, before the bridge. Without --automation the
// variable is never read.
#include <webkit2/webkit2.h>

namespace tavrine::platform {

// Adds the named script to `manager` when the variable names a readable file; otherwise does nothing.
void add_automation_preload(WebKitUserContentManager* manager);

}  // namespace tavrine::platform
