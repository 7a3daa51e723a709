#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "commands/command_table.h"
#include "app/dispatcher.h"
#include "app/startup.h"
#include "platform/app_context.h"
#include "platform/application.h"
#include "platform/config_thread.h"
#include "platform/embedded_pages.h"
#include "platform/framework_operations.h"
#include "app/commands.h"

namespace tavrine {

namespace {
[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::exit(101);
}
}  // namespace

int run(int argc, char** argv) {
    // 1. The builder, with its default settings.
    platform::Application app(argc, argv);

    // 2, 3. The opener first, then desktop notifications (registered; the page is permitted none of it).
    app.register_extension(platform::opener_extension());
    app.register_extension(platform::notification_extension());

    // 4. The start-up hook: the one AppState, registered before any command can be delivered.
    //    Declared before the dispatcher so that the dispatcher's threads end first.
    std::unique_ptr<AppState> state;
    CommandTable table;
    register_all_commands(table);
    Dispatcher dispatcher(table);
    app.set_startup_hook([&](AppHandle& handle) -> Status {
        TAV_ASSIGN(state, open_app_state(handle, stderr));
        dispatcher.set_context(CommandContext{state.get(), &handle});
        // The page takes a few hundred milliseconds to start; the list it asks for first is read meanwhile.
        if (!state->startup_error()) dispatcher.run_in_background([&state] { read_ahead_transaction_list(*state); });
        return {};
    });

    // 5. Every command call of the page goes to the dispatcher.
    app.set_command_handler([&dispatcher](std::string name, std::string args, ReplyFn reply,
                                          std::shared_ptr<RowStream> rows) {
        dispatcher.dispatch(std::move(name), std::move(args), std::move(reply), std::move(rows));
    });

    // 6. The configuration, built on a thread of its own with an 8 MiB stack; start-up waits for it.
    std::optional<Result<platform::AppContext>> context;
    auto started = platform::run_on_own_thread(platform::kConfigurationStackSize, [&context] {
        context.emplace(platform::build_app_context(platform::embedded_files(), platform::embedded_script_digests()));
    });
    if (!started) fail("unable to create thread with 8MiB stack: ", started.error());
    if (!context || !*context) fail("failed to create the generated application configuration: ",
                                    context ? context->error() : std::string("nothing was built"));

    // 7. The window and its event loop.
    if (auto ran = app.run(**context); !ran) fail("error while running the application: ", ran.error());
    return 0;
}

}  // namespace tavrine
