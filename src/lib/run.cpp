#include "lib/run.h"

namespace tavrine {

int run(int, char**) { return 0; }

}  // namespace tavrine
