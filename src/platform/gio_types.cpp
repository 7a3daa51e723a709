/*
 * Registers a fixed list of GIO types on the calling thread, so that later users find them already
 * in the type system. It does its work through the type macros, and it has to run before a second
 * thread starts.
 */
#include "platform/gio_types.h"

#include <gio/gio.h>
#include <gio/gnativesocketaddress.h>
#include <gio/gunixconnection.h>
#include <gio/gunixcredentialsmessage.h>
#include <gio/gunixfdlist.h>
#include <gio/gunixfdmessage.h>
#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>
#include <gio/gunixsocketaddress.h>

namespace tavrine::platform {

void register_gio_types() {
    // Each macro calls a get_type function that registers its type at first use, so filling this
    // array already does the registering, in the order written.
    const GType types[] = {
        // Addresses and what connects to them.
        G_TYPE_SOCKET_CONNECTABLE, G_TYPE_SOCKET_ADDRESS, G_TYPE_NATIVE_SOCKET_ADDRESS, G_TYPE_INET_SOCKET_ADDRESS,
        G_TYPE_UNIX_SOCKET_ADDRESS, G_TYPE_PROXY_ADDRESS, G_TYPE_INET_ADDRESS, G_TYPE_INET_ADDRESS_MASK,
        G_TYPE_NETWORK_ADDRESS, G_TYPE_NETWORK_SERVICE, G_TYPE_SOCKET_ADDRESS_ENUMERATOR,
        G_TYPE_PROXY_ADDRESS_ENUMERATOR, G_TYPE_RESOLVER, G_TYPE_PROXY_RESOLVER, G_TYPE_PROXY,
        // Sockets, connections and their streams.
        G_TYPE_INITABLE, G_TYPE_ASYNC_INITABLE, G_TYPE_DATAGRAM_BASED, G_TYPE_SOCKET, G_TYPE_SOCKET_CLIENT,
        G_TYPE_IO_STREAM, G_TYPE_SOCKET_CONNECTION, G_TYPE_UNIX_CONNECTION, G_TYPE_TCP_CONNECTION,
        G_TYPE_INPUT_STREAM, G_TYPE_OUTPUT_STREAM, G_TYPE_POLLABLE_INPUT_STREAM, G_TYPE_POLLABLE_OUTPUT_STREAM,
        G_TYPE_UNIX_INPUT_STREAM, G_TYPE_UNIX_OUTPUT_STREAM, G_TYPE_SOCKET_CONTROL_MESSAGE, G_TYPE_UNIX_FD_MESSAGE,
        G_TYPE_UNIX_CREDENTIALS_MESSAGE, G_TYPE_UNIX_FD_LIST, G_TYPE_CREDENTIALS,
        // Asynchronous work and the bus.
        G_TYPE_CANCELLABLE, G_TYPE_ASYNC_RESULT, G_TYPE_TASK, G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_MESSAGE,
        G_TYPE_DBUS_AUTH_OBSERVER, G_TYPE_DBUS_PROXY, G_TYPE_DBUS_INTERFACE, G_TYPE_DBUS_OBJECT,
    };
    // GLib declares many get_type functions as const, so a call with an unused result could be
    // dropped; passing the values on keeps them in use.
    for (GType type : types) g_type_ensure(type);
}

}  // namespace tavrine::platform
