#include "platform/application.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/colour_scheme.h"
#include "platform/desktop_app.h"
#include "platform/gio_types.h"
#include "platform/main_thread.h"
#include "platform/main_window.h"
#include "platform/renderer_choice.h"

namespace tavrine::platform {

LaunchOptions parse_launch_options(const std::vector<std::string>& args) {
    LaunchOptions options;
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--automation") options.automation = true;
    return options;
}

Application::Application(int argc, char** argv)
    : args_(argv, argv + argc), handle_(std::make_unique<DesktopApp>(config::kIdentity.identifier, args_)) {
    // Built before the dispatcher and the configuration thread start theirs: no other thread exists yet,
    // so the renderer's variables can be set here, and GTK has not started. This is the main thread.
    (void)on_main_thread();
    choose_renderer();
    register_gio_types();
    for (auto& extension : core_extensions()) operations_.add(std::move(extension));
}

Application::~Application() = default;

void Application::register_extension(FrameworkExtension extension) { operations_.add(std::move(extension)); }
void Application::set_startup_hook(StartupHook hook) { startup_hook_ = std::move(hook); }
void Application::set_command_handler(Bridge::CommandSink handler) { commands_ = std::move(handler); }

namespace {

GdkPixbuf* window_icon(const AppContext& context) {
    const int size = context.icon_size;
    return gdk_pixbuf_new_from_data(context.icon_rgba, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr,
                                    nullptr);
}

// Replaces this process with `target`, keeping the arguments it was started with.
Status exec_again(const std::string& target, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(target.c_str()));
    for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(target.c_str(), argv.data());
    return Error{"restarting " + target + " failed: " + std::strerror(errno)};
}

}  // namespace

Status Application::run(const AppContext& context) {
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
    g_set_prgname(context.identity->package_name);
    g_set_application_name(context.identity->product_name);
    GdkPixbuf* icon = window_icon(context);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);

    // GTK 3 does not read the desktop's light/dark setting itself. Its bus connection starts once the
    // window and the web view exist (see gio_types.h).
    ColourSchemeFollower colour_scheme([](bool dark) {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
    });

    const LaunchOptions options = parse_launch_options(args_);
    MainWindow* window = nullptr;
    Bridge bridge(commands_, [this, &context, &window](const std::string& name, const Json& args) {
        return operations_.run(name, args, OperationScope{window->window(), &context});
    });
    MainWindow main_window(context, bridge, options.automation);
    window = &main_window;
    colour_scheme.start();

    bool restart = false;
    handle_->on_restart([&] {
        restart = true;
        main_window.close();
    });

    // The hook runs first thing in the loop. The page starts loading before the loop runs, so that WebKit
    // launches its processes while the hook opens the database (asked for later, a load could wait for a
    // second web process: half a second and more at some starts). The page is still answered nothing
    // before the hook has run: its requests and calls reach this process only through the loop.
    Status hook_status;
    struct Start {
        Application* self;
        MainWindow* window;
        Status* status;
    } start{this, &main_window, &hook_status};
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<Start*>(data);
            if (s->self->startup_hook_) *s->status = s->self->startup_hook_(*s->self->handle_);
            if (!*s->status) s->window->close();
            return G_SOURCE_REMOVE;
        },
        &start, nullptr);

    main_window.load_entry_page();
    main_window.show();
    gtk_main();

    if (!hook_status) return hook_status;
    if (restart) return exec_again(handle_->restart_target().string(), args_);
    return {};
}

}  // namespace tavrine::platform
