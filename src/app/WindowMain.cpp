#include <iostream>

#include "app/Run.h"

namespace app {

int runWindow(eng::Engine&, const CommandLine&) {
    std::cerr << "hunt: this build has no window mode yet; use --headless\n";
    return 1;
}

}  // namespace app
