#pragma once
// The content-security policy that goes out with the entry page.
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::platform {

// The scheme and origin texts of the desktop layer's own channels, as the policy names them. The
// command channel is a script message handler and the asset protocol is not registered at all, so
// neither needs a URL; the sources are kept so that the policy stays as configured.
inline constexpr std::string_view kCommandChannelSources = "tavrine-ipc: tavrine-ipc://localhost";
inline constexpr std::string_view kAssetProtocolSources = "tavrine-asset: tavrine-asset://localhost";

// The policy text from the configured directives: "directive sources...; directive sources...".
// `script_digests` are "'sha256-...'" sources, joined to script-src in their order.
std::string build_content_policy(const std::vector<std::string>& script_digests);

}  // namespace tavrine::platform
