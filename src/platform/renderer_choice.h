#pragma once
// How WebKit draws, chosen before GTK starts. WebKit's default path (DMABUF buffers composited through GL)
// is the right one with a GPU; on a machine that renders in software it makes the start far slower, draws
// no frame for seconds and has crashed under load. There the program asks for the non-composited path,
// unless the user has set one of WebKit's rendering variables: then the user's choice stands as it is.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::platform {

// A DRM render node and the kernel driver behind it.
struct RenderNode {
    std::string driver;     // e.g. "i915", "amdgpu", "vgem"; empty when unknown
    bool openable = false;  // opened read-write by this user
};

struct GpuProbe {
    std::vector<RenderNode> render_nodes;
};

struct EnvSetting {
    std::string name;
    std::string value;
};

// The value of an environment variable, or nothing when it is not set (set to "" counts as set).
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Whether drawing would happen in software: Mesa told so, or no render node this user can open that a
// GPU driver stands behind.
bool renders_in_software(const EnvLookup& env, const GpuProbe& probe);

// The variables to set before GTK starts (none with a GPU, or when the user set any of them).
std::vector<EnvSetting> renderer_settings(const EnvLookup& env, const GpuProbe& probe);

// The render nodes of /dev/dri, their drivers read from /sys/class/drm. Opens and closes each node once.
GpuProbe probe_gpu();

// Probes and applies renderer_settings to this process's environment (inherited by WebKit's processes).
// Call before gtk_init and before any other thread starts: setenv is not safe beside other threads.
void choose_renderer();

}  // namespace tavrine::platform
