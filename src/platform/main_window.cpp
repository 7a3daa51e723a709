/*
 * Builds the window with its one web view, filters what that view may load, and ties the main
 * loop's life to the window. The constructor wires the scheme, the bridge and the signal handlers
 * but loads nothing; show() and load_entry_page() are separate steps that need the window still
 * open. Each way of closing ends in the window's "destroy" handler, which clears window_ and quits
 * the loop. With automation on, a session is given the existing view instead of a new one.
 */
#include "platform/main_window.h"

#include "platform/app_scheme.h"
#include "platform/automation_preload.h"
#include "platform/permissions.h"
#include "platform/url_opener.h"

namespace tavrine::platform {

MainWindow::MainWindow(const AppContext& app, Bridge& bridge, bool automation) : app_(app) {
    WebKitWebContext* context = webkit_web_context_get_default();
    register_app_scheme(context, app, bridge.large_replies());
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Built through g_object_new because the context, the content manager and the automation flag
    // can be set only at construction.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                         "user-content-manager", content, "is-controlled-by-automation",
                                         automation ? TRUE : FALSE, nullptr));
    // The view holds its own reference to the settings, so the one from webkit_settings_new is
    // dropped.
    g_object_unref(settings);
    if (automation) add_automation_preload(view_);
    bridge.attach(content, view_);
    g_object_unref(content);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    // A close request of the view (an automation client closing its window) closes the window.
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                         static_cast<MainWindow*>(self)->close();
                     }),
                     this);

    const auto& cfg = *app.window;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window_);
    gtk_window_set_title(win, cfg.title);
    gtk_window_set_default_size(win, cfg.width, cfg.height);
    GdkGeometry hints{};
    hints.min_width = cfg.min_width;
    hints.min_height = cfg.min_height;
    // The mask makes GTK read only the two minimum fields; the rest of the struct is ignored.
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(win, cfg.resizable);
    gtk_window_set_decorated(win, cfg.decorated);
    gtk_window_set_keep_above(win, cfg.always_on_top);
    gtk_window_set_skip_taskbar_hint(win, cfg.skip_taskbar);
    gtk_window_set_accept_focus(win, TRUE);
    gtk_window_set_focus_on_map(win, cfg.focused);
    if (cfg.centred) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    if (cfg.maximized) gtk_window_maximize(win);
    if (cfg.fullscreen) gtk_window_fullscreen(win);
    // The new view's floating reference is taken over by the window, so destroying the window also
    // lets go of the view.
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Closing the window ends the loop, as the program ends with its window.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         // Cleared while the widget is being destroyed, so that a later close() or
                         // the destructor does not destroy it twice.
                         static_cast<MainWindow*>(self)->window_ = nullptr;
                         // The window can be destroyed before the loop runs, when there is no loop
                         // to quit.
                         if (gtk_main_level() > 0) gtk_main_quit();
                     }),
                     this);
}

MainWindow::~MainWindow() {
    if (window_ != nullptr) gtk_widget_destroy(window_);
}

void MainWindow::show() {
    gtk_widget_show_all(window_);
    if (app_.window->focused) gtk_window_present(GTK_WINDOW(window_));
    // Hiding comes last because gtk_window_present would show a hidden window again.
    if (!app_.window->visible) gtk_widget_hide(window_);
}

void MainWindow::load_entry_page() { webkit_web_view_load_uri(view_, app_.entry_url.c_str()); }

void MainWindow::close() {
    if (window_ != nullptr) gtk_widget_destroy(window_);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
    // FALSE leaves responses to WebKit's default handling. This must precede the cast below, since
    // a response decision is not a navigation decision.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_origin_uri(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Nothing else ever loads in this view. A link the user follows (or one meant for a new window)
    // goes to the desktop's browser when the opener's scope admits it.
    webkit_policy_decision_ignore(decision);
    // A clicked link to an outside page is refused here and offered to the opener; a script's
    // redirect to the same page is refused and goes nowhere. A request for a new window counts as
    // followed even without a click.
    const bool followed_link = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                               webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (followed_link && uri != nullptr && opener_allows(uri)) (void)open_url(uri);
    return TRUE;
}

void MainWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto* me = static_cast<MainWindow*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, me->app_.identity->package_name);
    webkit_application_info_set_version(info, me->app_.version.major, me->app_.version.minor,
                                        me->app_.version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session asks for its view through this signal, so `self` is passed on for the handler to
    // find view_.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* MainWindow::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    // The one view of the program, created for automation; the session drives it as it is.
    return static_cast<MainWindow*>(self)->view_;
}

}  // namespace tavrine::platform
