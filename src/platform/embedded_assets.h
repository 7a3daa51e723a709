#pragma once
// The pages, compiled into the executable. The table itself is generated at build time by
// tools/embed-assets.mjs from frontend/dist (Brotli-compressed contents, SHA-256 digests of the scripts),
// with the bridge's script beside it.
#include <cstddef>

namespace tavrine::assets {

struct EmbeddedFile {
    const char* path;          // absolute request path, e.g. "/assets/index-abc123.js"
    const char* content_type;  // e.g. "text/javascript"
    const unsigned char* data; // Brotli-compressed bytes
    std::size_t stored_size;   // bytes in data
    std::size_t size;          // bytes after decompression
};

extern const EmbeddedFile kFiles[];
extern const std::size_t kFileCount;

// One "'sha256-<base64>'" source per JavaScript file, for the script-src directive.
extern const char* const kScriptDigests[];
extern const std::size_t kScriptDigestCount;

// The bridge's script as built from frontend/src/bridge, its settings still written "@NAME@" (see
// platform/bridge.cpp). It is injected into the page, never served, so no digest of it joins script-src.
extern const char* const kBridgeScript;

}  // namespace tavrine::assets
