#pragma once
// GLib 2.74 can deadlock when two threads register related GIO types for the first time: the main
// thread creating the web context (the socket-address types) and a pool thread connecting to the
// session bus each wait for a type lock the other holds. Registering those types here, on the main
// thread before any other thread starts, leaves nothing for the two to race for.

namespace tavrine::platform {

// Registers the socket, stream and D-Bus types that the web context, its IPC with the web processes and
// a bus connection use. Call first thing on the main thread; later calls do nothing.
void register_gio_types();

}  // namespace tavrine::platform
