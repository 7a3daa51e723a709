#pragma once
// The one window and its web view, built from the configuration. The view stays on the application's
// own origin; links elsewhere go to the desktop's browser through the opener.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/app_context.h"
#include "platform/bridge.h"

namespace tavrine::platform {

class MainWindow {
public:
    // `automation`: let WebKitWebDriver drive this view (the --automation switch).
    MainWindow(const AppContext& app, Bridge& bridge, bool automation);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const { return GTK_WINDOW(window_); }
    WebKitWebView* view() const { return view_; }

    void show();
    void load_entry_page();
    // Closes the window; that ends the loop.
    void close();

private:
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

    const AppContext& app_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

}  // namespace tavrine::platform
