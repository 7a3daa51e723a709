#pragma once
// The fixed configuration the desktop layer runs the program with. Everything here is compiled in;
// nothing is read from a file at run time.
#include <cstddef>
#include <initializer_list>

namespace tavrine::config {

struct Identity {
    const char* product_name;
    const char* version;     // semantic version; the update check compares against it
    const char* identifier;  // names the per-user data directory
    const char* description;
    const char* package_name;
};
extern const Identity kIdentity;

struct WindowConfig {
    const char* label;
    const char* page;  // request path of the entry page on the application's own origin
    const char* title;
    int width, height;          // initial inner size, logical pixels
    int min_width, min_height;  // the window cannot be made smaller
    bool centred;
    bool resizable;
    bool decorated;
    bool visible;
    bool focused;
    bool fullscreen;
    bool maximized;
    bool always_on_top;
    bool skip_taskbar;
};
extern const WindowConfig kMainWindow;

// The policy's sources that belong to the desktop layer itself are named by their role; the layer
// puts in its own scheme and origin texts (and the digests of the embedded scripts).
enum class FrameworkSources { None, CommandChannel, AssetProtocol, ScriptDigests };

struct PolicyDirective {
    const char* name;
    std::initializer_list<const char*> sources;
    FrameworkSources then;  // appended after `sources`
};
extern const PolicyDirective kContentPolicy[];
extern const std::size_t kContentPolicyCount;

// Framework operations the page may call besides the program's own commands, by module.
struct PermittedModule {
    const char* module;
    std::initializer_list<const char*> operations;
};
extern const PermittedModule kPermittedOperations[];
extern const std::size_t kPermittedModuleCount;

// URLs the opener accepts ('*' matches any run of characters).
extern const char* const kOpenerScope[];
extern const std::size_t kOpenerScopeCount;

// Modules that are registered but of which nothing is permitted to the page, with the reason given
// when the page asks for one of their operations anyway.
struct RefusedModule {
    const char* module;
    const char* reason;
};
extern const RefusedModule kRefusedModules[];
extern const std::size_t kRefusedModuleCount;

// The default window icon: 32 x 32 RGBA, rows top to bottom, fully opaque. Generated at build time
// from the application mark (config/make-window-icon.mjs).
inline constexpr int kWindowIconSize = 32;
extern const unsigned char kWindowIcon[kWindowIconSize * kWindowIconSize * 4];

}  // namespace tavrine::config
