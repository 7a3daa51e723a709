#pragma once
// WebKit's objects and the large replies kept for the page are touched on the thread that runs the
// window's main loop only; debug builds check it where the code relies on it.
namespace tavrine::platform {

// True on the main thread: the thread that asked first. The application asks as it is built, before any
// other thread exists; a test that drives this layer without a window is its own main thread.
bool on_main_thread();

}  // namespace tavrine::platform
