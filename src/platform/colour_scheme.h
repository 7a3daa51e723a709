#pragma once
// Follows the desktop's light/dark preference from the settings portal (the window hands it to GTK,
// so its theme matches the desktop). Without a session bus or portal nothing happens.
#include <gio/gio.h>

#include <cstdint>
#include <functional>

namespace tavrine::platform {

// The portal's "color-scheme" value: 1 prefers dark, 0 (no preference) and 2 (prefers light) do not.
bool portal_scheme_is_dark(std::uint32_t value);

class ColourSchemeFollower {
public:
    // `on_scheme` receives whether the desktop prefers dark, at first read and at every change.
    explicit ColourSchemeFollower(std::function<void(bool dark)> on_scheme) : on_scheme_(std::move(on_scheme)) {}
    ~ColourSchemeFollower();
    ColourSchemeFollower(const ColourSchemeFollower&) = delete;
    ColourSchemeFollower& operator=(const ColourSchemeFollower&) = delete;

    // Asynchronous: reads the current value once the portal answers, then follows its changes.
    void start();

private:
    static void on_proxy(GObject*, GAsyncResult* result, gpointer self);
    static void on_read(GObject* proxy, GAsyncResult* result, gpointer self);
    static void on_signal(GDBusProxy*, gchar* sender, gchar* signal, GVariant* params, gpointer self);
    void apply(GVariant* value);

    std::function<void(bool)> on_scheme_;
    GCancellable* cancellable_ = nullptr;
    GDBusProxy* proxy_ = nullptr;
};

}  // namespace tavrine::platform
