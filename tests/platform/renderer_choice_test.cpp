// The renderer decision made before GTK starts: inputs are the environment and what the probe found.
#include <gtest/gtest.h>

#include <map>

#include "platform/renderer_choice.h"

namespace tavrine::platform {
namespace {

// Stands in for the process environment. The map is moved into the returned function, which
// therefore stays valid after this call. A name that is absent gives nullopt but one set to ""
// gives an empty text, a difference the cases below depend on.
EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// Each node is a driver name and whether this user may open it.
const GpuProbe kNoNodes{};
const GpuProbe kGpu{{{"i915", true}}};
const GpuProbe kGpuRefused{{{"amdgpu", false}}};
// Both nodes can be opened, yet neither counts as a GPU, so being able to open a node is not
// enough.
const GpuProbe kVirtualOnly{{{"vgem", true}, {"vkms", true}}};
const GpuProbe kVirtualAndGpu{{{"vgem", true}, {"amdgpu", true}}};

// The order counts, as the vectors are compared element by element: the DMABUF setting has to come
// first.
const std::vector<std::string> kSoftwarePath = {"WEBKIT_DISABLE_DMABUF_RENDERER=1", "WEBKIT_DISABLE_COMPOSITING_MODE=1"};
const std::vector<std::string> kWebKitDefault = {};

// Flattens each setting to NAME=value, so that a mismatch prints readably; an empty result means
// WebKit is left to its own default.
std::vector<std::string> chosen(const EnvLookup& env, const GpuProbe& probe) {
    std::vector<std::string> out;
    for (const auto& s : renderer_settings(env, probe)) out.push_back(s.name + "=" + s.value);
    return out;
}

TEST(RendererChoice, PicksTheSoftwarePathOnlyWithoutAUsableGpuAndLeavesTheUsersChoice) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        GpuProbe probe;
        std::vector<std::string> expected;
    };
    // The environment can overrule the probe: LIBGL_ALWAYS_SOFTWARE=1 gives the software path
    // although kGpu is usable, while "0" and "" count as off. An openable node with an empty
    // driver name is taken for a GPU, since just the known virtual drivers are discounted.
    const Case cases[] = {
        {"no render node", {}, kNoNodes, kSoftwarePath},
        {"a GPU", {}, kGpu, kWebKitDefault},
        {"a GPU this user may not open", {}, kGpuRefused, kSoftwarePath},
        {"only virtual nodes", {}, kVirtualOnly, kSoftwarePath},
        {"a GPU beside a virtual node", {}, kVirtualAndGpu, kWebKitDefault},
        {"a driver of unknown name", {}, GpuProbe{{{"", true}}}, kWebKitDefault},
        {"Mesa told to draw in software", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, kGpu, kSoftwarePath},
        {"Mesa's software flag off", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, kGpu, kWebKitDefault},
        {"Mesa's software flag empty", {{"LIBGL_ALWAYS_SOFTWARE", ""}}, kGpu, kWebKitDefault},
        {"llvmpipe asked for", {{"GALLIUM_DRIVER", "llvmpipe"}}, kGpu, kSoftwarePath},
        {"softpipe asked for", {{"GALLIUM_DRIVER", "softpipe"}}, kGpu, kSoftwarePath},
        {"a hardware gallium driver", {{"GALLIUM_DRIVER", "radeonsi"}}, kGpu, kWebKitDefault},
        // Any value the user set, even empty or 0, is the user's: nothing is added beside it.
        {"the user's DMABUF choice", {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, kNoNodes, kWebKitDefault},
        {"the user's DMABUF choice of 0", {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, kNoNodes, kWebKitDefault},
        {"the user's empty compositing choice", {{"WEBKIT_DISABLE_COMPOSITING_MODE", ""}}, kNoNodes, kWebKitDefault},
        {"the user's forced compositing", {{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}}, kNoNodes, kWebKitDefault},
        {"the user's choice with a GPU", {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}, kGpu, kWebKitDefault},
    };
    for (const Case& c : cases) EXPECT_EQ(chosen(env_of(c.env), c.probe), c.expected) << c.what;
}

}  // namespace
}  // namespace tavrine::platform
