#pragma once
// The desktop application as the back end assembles it: extensions, the start-up hook, the handler of
// the page's command calls, then the window and its event loop from the built configuration.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/app_handle.h"
#include "lib/result.h"
#include "platform/app_context.h"
#include "platform/bridge.h"
#include "platform/framework_operations.h"

namespace tavrine::platform {

struct LaunchOptions {
    bool automation = false;  // --automation: WebKitWebDriver may drive the window
};
LaunchOptions parse_launch_options(const std::vector<std::string>& args);

class DesktopApp;

class Application {
public:
    // Runs once when the loop starts, before the page can call anything. A failure ends the program.
    using StartupHook = std::function<Status(AppHandle&)>;

    // The builder with its default settings; `argv` is kept for a restart.
    Application(int argc, char** argv);
    ~Application();

    void register_extension(FrameworkExtension extension);
    void set_startup_hook(StartupHook hook);
    void set_command_handler(Bridge::CommandSink handler);

    // Creates the window from `context` and runs the event loop on this (the main) thread. Returns when
    // the window has closed; does not return when a restart replaces the process. Errors are the texts
    // of a window that could not be created, a failed start-up hook or a failed restart.
    Status run(const AppContext& context);

private:
    std::vector<std::string> args_;
    std::unique_ptr<DesktopApp> handle_;
    OperationRegistry operations_;
    StartupHook startup_hook_;
    Bridge::CommandSink commands_;
};

}  // namespace tavrine::platform
