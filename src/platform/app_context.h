#pragma once
// The application context: the fixed configuration assembled once at start-up, then read-only.
#include <span>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "lib/result.h"
#include "platform/embedded_assets.h"

namespace tavrine::platform {

// The application's own origin: every page is served from it and only it may call the bridge.
inline constexpr const char* kAppScheme = "tavrine";
inline constexpr const char* kAppHost = "app";
inline constexpr const char* kAppOrigin = "tavrine://app";

struct SemanticVersion {
    int major = 0, minor = 0, patch = 0;
};
// Strict "MAJOR.MINOR.PATCH" (no leading zeros, optional "-pre" and "+build" parts ignored).
Result<SemanticVersion> parse_semantic_version(const std::string& text);

struct AppContext {
    const config::Identity* identity = nullptr;
    SemanticVersion version;
    const config::WindowConfig* window = nullptr;
    std::string content_policy;  // with the script digests in script-src
    std::span<const assets::EmbeddedFile> pages;
    std::string entry_url;  // where the window starts, e.g. "tavrine://app/index.html"
    const unsigned char* icon_rgba = nullptr;
    int icon_size = 0;
};

// Builds the context from the compiled-in configuration and page table. Fails only when that data is
// inconsistent (a bad version text, a window without a label, a page table without the entry page).
Result<AppContext> build_app_context(std::span<const assets::EmbeddedFile> pages,
                                     const std::vector<std::string>& script_digests);

}  // namespace tavrine::platform
