/*
 * Follows the desktop portal's light/dark setting over the session bus and passes it to a callback
 * as a bool. start() requests a proxy without blocking; once it arrives, the current value is read
 * and changes are listened for, and both routes end in apply(). The bus callbacks carry a bare
 * pointer to the follower, so its destructor has to cut them off.
 */
#include "platform/colour_scheme.h"

#include <cstring>

namespace tavrine::platform {

namespace {
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
}  // namespace

// Any value but 1 counts as not dark, so 0 (no preference) and 2 (prefer light) both give false.
bool portal_scheme_is_dark(std::uint32_t value) { return value == 1; }

ColourSchemeFollower::~ColourSchemeFollower() {
    // A cancelled call still runs its callback later, but with an error, and the callbacks return
    // on an error before they touch the follower.
    if (cancellable_ != nullptr) {
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (proxy_ != nullptr) {
        g_signal_handlers_disconnect_by_data(proxy_, this);
        g_object_unref(proxy_);
    }
}

void ColourSchemeFollower::start() {
    cancellable_ = g_cancellable_new();
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                             "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                             "org.freedesktop.portal.Settings", cancellable_, on_proxy, this);
}

void ColourSchemeFollower::on_proxy(GObject*, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
    if (proxy == nullptr) {  // no session bus, or cancelled: keep GTK's own default
        g_error_free(error);
        return;
    }
    auto* follower = static_cast<ColourSchemeFollower*>(self);
    follower->proxy_ = proxy;
    // Connected before the read is sent, so that a change made while the read is under way is not
    // missed.
    g_signal_connect(proxy, "g-signal", G_CALLBACK(on_signal), follower);
    g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", kNamespace, kKey), G_DBUS_CALL_FLAGS_NONE, -1,
                      follower->cancellable_, on_read, follower);
}

void ColourSchemeFollower::on_read(GObject* proxy, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(proxy), result, &error);
    if (reply == nullptr) {  // no portal, it does not know the key, or the follower is gone (cancelled)
        g_error_free(error);
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    static_cast<ColourSchemeFollower*>(self)->apply(value);
    g_variant_unref(value);
    g_variant_unref(reply);
}

void ColourSchemeFollower::on_signal(GDBusProxy*, gchar*, gchar* signal, GVariant* params, gpointer self) {
    if (std::strcmp(signal, "SettingChanged") != 0 || !g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
    const char* ns = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from params; only value is a new reference to release.
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    if (std::strcmp(ns, kNamespace) == 0 && std::strcmp(key, kKey) == 0)
        static_cast<ColourSchemeFollower*>(self)->apply(value);
    g_variant_unref(value);
}

void ColourSchemeFollower::apply(GVariant* value) {
    // Read wraps the value in one more variant than SettingChanged does.
    GVariant* inner = g_variant_ref(value);
    // A read's value arrives here as a variant holding uint32 1 and takes one turn; a signal's
    // plain uint32 1 takes none.
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    // A value of another type is dropped, and the last reported scheme stands.
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32) && on_scheme_)
        on_scheme_(portal_scheme_is_dark(g_variant_get_uint32(inner)));
    g_variant_unref(inner);
}

}  // namespace tavrine::platform
