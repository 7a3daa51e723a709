#pragma once

namespace tavrine {

// Builds the application and runs the window's event loop; returns when the loop ends.
int run(int argc, char** argv);

}  // namespace tavrine
