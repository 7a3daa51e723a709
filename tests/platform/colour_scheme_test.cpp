// The follower against a private session bus with a stand-in for the desktop's settings portal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/colour_scheme.h"

namespace tavrine::platform {
namespace {

// GDBus checks calls against this description: Read takes two strings and returns one variant, and
// the signal carries the same two strings and the new value. The types must agree with the format
// strings used below.
const char* kPortalXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)xml";

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";

// A dbus-daemon of its own and a portal on it that answers `scheme` for color-scheme.
class FakePortal {
public:
    // Starts the daemon, learns its address, connects, registers the object and claims the
    // portal's name, in that order. If the daemon cannot be started or prints no address, the
    // constructor returns early with `bus_` still null, which running() reports.
    FakePortal() {
        GError* error = nullptr;
        // --nofork keeps the daemon as the very process that `daemon_` controls, so the destructor
        // can end it. Descriptor 1 is its standard output, the pipe read just below.
        daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--session", "--nofork",
                                   "--print-address=1", nullptr);
        if (daemon_ == nullptr) {
            g_error_free(error);
            return;
        }
        GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
        // Blocks until the daemon has printed its address, so there is no need to guess how long
        // it takes to start.
        char* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
        g_object_unref(out);
        if (line == nullptr) return;
        address_ = line;
        g_free(line);
        bus_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
        // Only the method handler is filled in; the interface declares no properties to get or
        // set.
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
               GDBusMethodInvocation* invocation, gpointer self) {
                const char* ns = nullptr;
                const char* key = nullptr;
                // The & in the format borrows the strings from `params` instead of copying them,
                // so they must not be kept or freed; the log line below makes its own copy.
                g_variant_get(params, "(&s&s)", &ns, &key);
                auto* portal = static_cast<FakePortal*>(self);
                portal->reads.push_back(std::string(ns) + " " + key);
                // As the portal does: the setting's variant inside the reply's variant.
                g_dbus_method_invocation_return_value(
                    invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(portal->scheme))));
            },
            nullptr, nullptr, {}};
        // `this` is handed over as the handler's data, so the portal must stay at one address
        // while connected. Calls are dispatched on the main context, so a read is answered only
        // while something iterates it, as spin_until does.
        g_dbus_connection_register_object(bus_, kPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // The name is claimed after the object is registered, so a client that finds the name also
        // finds an object that answers.
        GVariant* owned = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (owned != nullptr) g_variant_unref(owned);
    }

    // The connection is released before the daemon is killed, and the wait collects the ended
    // process so that none is left behind after the test.
    ~FakePortal() {
        if (bus_ != nullptr) g_object_unref(bus_);
        if (daemon_ != nullptr) {
            g_subprocess_force_exit(daemon_);
            g_subprocess_wait(daemon_, nullptr, nullptr);
            g_object_unref(daemon_);
        }
    }

    bool running() const { return bus_ != nullptr; }
    const std::string& address() const { return address_; }

    // Here the value sits in a single variant, whereas the reply to Read wraps it twice; the
    // follower has to cope with both shapes. The null destination makes the signal a broadcast.
    void change(const char* ns, const char* key, std::uint32_t value) {
        g_dbus_connection_emit_signal(bus_, nullptr, kPath, kInterface, "SettingChanged",
                                      g_variant_new("(ssv)", ns, key, g_variant_new_uint32(value)), nullptr);
        // Returns once the signal has been written out, so consecutive changes leave in the order
        // of the calls.
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }

    // What Read answers. The test leaves it at 1, which the follower is expected to report as
    // dark.
    std::uint32_t scheme = 1;
    // One entry per Read call, as "namespace key", so a test can check both what was asked and how
    // often.
    std::vector<std::string> reads;

private:
    GSubprocess* daemon_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::string address_;
};

// Runs the default main context until `done` or a few seconds have passed.
template <class F>
bool spin_until(F done) {
    // Monotonic time is unaffected by changes to the system clock, so the five seconds hold.
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < deadline) {
        // FALSE keeps the iteration from blocking when no event is pending; otherwise the deadline
        // might go unchecked. The short sleep avoids a busy loop.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    // Asked once more after the loop, so a condition met by the last iteration still counts as
    // success.
    return done();
}

// The mapping under test is 1 to dark (true), and both 2 and 0 to not dark (false).
TEST(ColourScheme, ReadsThePortalAndFollowsItsChanges) {
    FakePortal portal;
    if (!portal.running()) GTEST_SKIP() << "dbus-daemon is not available";
    // The follower uses the session bus; this process has not opened one before.
    setenv("DBUS_SESSION_BUS_ADDRESS", portal.address().c_str(), 1);

    std::vector<bool> seen;
    ColourSchemeFollower follower([&seen](bool dark) { seen.push_back(dark); });
    follower.start();
    // The first report depends on the portal's reply, which needs the main context to run, so it
    // is waited for rather than expected straight after start().
    ASSERT_TRUE(spin_until([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_EQ(portal.reads, std::vector<std::string>{"org.freedesktop.appearance color-scheme"});

    // Its value is 1, so if the key were not checked an extra `true` would land in `seen` and
    // spoil the comparison at the end.
    portal.change("org.freedesktop.appearance", "accent-color", 1);  // another key: ignored
    portal.change("org.freedesktop.appearance", "color-scheme", 2);  // prefers light
    ASSERT_TRUE(spin_until([&] { return seen.size() == 2; }));
    // Going from 2 to 0 is reported although the answer stays false: changes are passed on without
    // dropping repeats, which is why four reports are awaited and not three.
    portal.change("org.freedesktop.appearance", "color-scheme", 0);  // no preference
    portal.change("org.freedesktop.appearance", "color-scheme", 1);
    ASSERT_TRUE(spin_until([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true}));
    // Removes the variable, since the address it holds stops working once the portal is destroyed.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace tavrine::platform
