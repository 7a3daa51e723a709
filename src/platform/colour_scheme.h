#pragma once
// Follows the desktop's light/dark preference from the settings portal and hands it to GTK, so the
// window's theme matches the desktop. Without a session bus or portal nothing happens.
#include <gio/gio.h>

#include <cstdint>
#include <optional>

namespace tavrine::platform {

// The portal's "color-scheme" value: 1 prefers dark, 0 (no preference) and 2 (prefers light) do not.
bool portal_scheme_is_dark(std::uint32_t value);

class ColourSchemeFollower {
public:
    ColourSchemeFollower() = default;
    ~ColourSchemeFollower();
    ColourSchemeFollower(const ColourSchemeFollower&) = delete;
    ColourSchemeFollower& operator=(const ColourSchemeFollower&) = delete;

    // Asynchronous: reads the current value once the portal answers, then follows its changes.
    void start();

private:
    static void on_proxy(GObject*, GAsyncResult* result, gpointer self);
    static void on_read(GObject* proxy, GAsyncResult* result, gpointer self);
    static void on_signal(GDBusProxy*, gchar* sender, gchar* signal, GVariant* params, gpointer self);
    static void apply(GVariant* value);

    GCancellable* cancellable_ = nullptr;
    GDBusProxy* proxy_ = nullptr;
};

}  // namespace tavrine::platform
