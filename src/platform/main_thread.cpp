/*
 * The function's static keeps the first caller's thread id, and later calls compare against it.
 */
#include "platform/main_thread.h"

#include <thread>

namespace tavrine::platform {

bool on_main_thread() {
    static const std::thread::id main = std::this_thread::get_id();
    return std::this_thread::get_id() == main;
}

}  // namespace tavrine::platform
