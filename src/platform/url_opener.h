#pragma once
// Opens a URL with the desktop's default application.
#include <string>
#include <vector>

#include "lib/result.h"

namespace tavrine::platform {

// The launchers tried in order, each as an argument vector in front of the URL.
const std::vector<std::vector<std::string>>& url_launchers();

// Starts the first launcher that can be started (never through a shell) and does not wait for it.
// Fails only when none of them could be started.
Status open_url(const std::string& url);

}  // namespace tavrine::platform
