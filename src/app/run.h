#pragma once

namespace tavrine {

// Assembles the desktop application and runs the window's event loop; returns when the loop ends.
// A failure to start (configuration thread, configuration, window or event loop) ends the process
// with exit status 101 after one line on standard error.
int run(int argc, char** argv);

}  // namespace tavrine
