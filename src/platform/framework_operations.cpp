/*
 * Builds the tables of named handlers that the page can call and dispatches to them. Each
 * extension pairs a module with its operations; OperationRegistry::add() flattens them into one
 * map, and run() checks the permission, finds the handler and calls it with the window and the
 * application context. The handlers keep no state of their own and read GTK at the time of the
 * call.
 */
#include "platform/framework_operations.h"

#include "platform/permissions.h"
#include "platform/url_opener.h"

namespace tavrine::platform {

namespace {

Json size_json(int width, int height) { return Json{{"width", width}, {"height", height}}; }

bool prefers_dark() {
    // g_object_get writes a whole gboolean, which is an int, so a C++ bool would be too small to
    // receive it.
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark;
}

// Window queries answer in physical pixels, as a web view's own size would be measured.
Result<Json> inner_size(const Json&, const OperationScope& s) {
    // The window's single child stands for the content area; a window without one reports 0 by 0.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(s.window));
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(s.window));
    if (child == nullptr) return size_json(0, 0);
    // GTK counts in logical pixels, so an 800 by 600 child at scale factor 2 is reported as 1600
    // by 1200.
    return size_json(gtk_widget_get_allocated_width(child) * scale, gtk_widget_get_allocated_height(child) * scale);
}

Result<Json> outer_size(const Json&, const OperationScope& s) {
    int width = 0, height = 0;
    gtk_window_get_size(s.window, &width, &height);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(s.window));
    return size_json(width * scale, height * scale);
}

}  // namespace

FrameworkExtension opener_extension() {
    return {"opener",
            {{"open_url", [](const Json& args, const OperationScope&) -> Result<Json> {
                  // The permission check has already matched the url against the opener's scope.
                  TAV_TRY(open_url(args.at("url").get<std::string>()));
                  // Success has no value to report, so the page receives null.
                  return Json(nullptr);
              }}}};
}

FrameworkExtension notification_extension() {
    // One handler is copied to each name below. Were such a name permitted, run() would answer
    // with this text and not with its own "not available" error.
    const auto refused = [](const Json&, const OperationScope&) -> Result<Json> {
        return Error{"Desktop notifications are not available to the page"};
    };
    FrameworkExtension ext{"notification", {}};
    // The names stand without their module; add() puts it in front, giving "notification:notify"
    // for example.
    for (const char* op : {"is_permission_granted", "request_permission", "notify", "register_action_types",
                           "register_listener", "cancel", "get_pending", "get_active", "remove_active",
                           "create_channel", "delete_channel", "list_channels", "permission_state"})
        ext.operations.emplace_back(op, refused);
    return ext;
}

std::vector<FrameworkExtension> core_extensions() {
    FrameworkExtension app{"app", {}};
    app.operations = {
        {"name", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(s.app->identity->product_name); }},
        {"version", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(s.app->identity->version); }},
        {"identifier", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(s.app->identity->identifier); }},
    };
    FrameworkExtension window{"window", {}};
    window.operations = {
        {"title", [](const Json&, const OperationScope& s) -> Result<Json> {
             // GTK returns null for a window that has no title, and a JSON string cannot be built
             // from a null pointer.
             const char* title = gtk_window_get_title(s.window);
             return Json(title != nullptr ? title : "");
         }},
        {"inner_size", inner_size},
        {"outer_size", outer_size},
        {"scale_factor", [](const Json&, const OperationScope& s) -> Result<Json> {
             return Json(gtk_widget_get_scale_factor(GTK_WIDGET(s.window)));
         }},
        {"theme", [](const Json&, const OperationScope&) -> Result<Json> { return Json(prefers_dark() ? "dark" : "light"); }},
        {"is_maximized", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(static_cast<bool>(gtk_window_is_maximized(s.window))); }},
        {"is_resizable", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(static_cast<bool>(gtk_window_get_resizable(s.window))); }},
        {"is_decorated", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(static_cast<bool>(gtk_window_get_decorated(s.window))); }},
        {"is_visible", [](const Json&, const OperationScope& s) -> Result<Json> { return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(s.window)))); }},
        {"toggle_maximize", [](const Json&, const OperationScope& s) -> Result<Json> {
             // Both calls are requests to the window manager, so is_maximized may still give the
             // old state right afterwards.
             if (gtk_window_is_maximized(s.window)) gtk_window_unmaximize(s.window);
             else gtk_window_maximize(s.window);
             return Json(nullptr);
         }},
    };
    return {std::move(app), std::move(window)};
}

void OperationRegistry::add(FrameworkExtension extension) {
    // Keys have the form "opener:open_url". Adding the same module and operation again replaces
    // the earlier handler.
    for (auto& [op, handler] : extension.operations) handlers_[extension.module + ":" + op] = std::move(handler);
}

Result<Json> OperationRegistry::run(const std::string& name, const Json& args, const OperationScope& scope) const {
    // Comes before the lookup, so a refused call returns here and no handler sees its arguments.
    TAV_TRY(check_operation(name, args));
    auto it = handlers_.find(name);
    // An empty std::function would throw when called, so it is treated like a name that was not
    // registered.
    if (it == handlers_.end() || !it->second)
        return Error{"Framework operation " + name + " is not available in this application"};
    return it->second(args, scope);
}

}  // namespace tavrine::platform
