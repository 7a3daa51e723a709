#include "config/app_config.h"

namespace tavrine::config {

// Module scripts load from the application's own origin only (plus the digests of the embedded
// scripts); inline scripts never run. Inline styles are allowed; nothing may frame the page.
const PolicyDirective kContentPolicy[] = {
    {"default-src", {"'self'"}, FrameworkSources::CommandChannel},
    {"script-src", {"'self'"}, FrameworkSources::ScriptDigests},
    {"style-src", {"'self'", "'unsafe-inline'"}, FrameworkSources::None},
    {"img-src", {"'self'", "data:", "blob:"}, FrameworkSources::AssetProtocol},
    {"font-src", {"'self'", "data:"}, FrameworkSources::None},
    {"connect-src", {"'self'"}, FrameworkSources::CommandChannel},
    {"object-src", {"'none'"}, FrameworkSources::None},
    {"base-uri", {"'self'"}, FrameworkSources::None},
    {"form-action", {"'none'"}, FrameworkSources::None},
    {"frame-ancestors", {"'none'"}, FrameworkSources::None},
};
const std::size_t kContentPolicyCount = sizeof kContentPolicy / sizeof kContentPolicy[0];

}  // namespace tavrine::config
