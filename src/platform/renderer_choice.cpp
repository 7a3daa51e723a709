#include "platform/renderer_choice.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tavrine::platform {

namespace {

// What is set on a software-rendering machine: the non-composited path, which never goes through the
// software GL driver (measured fastest there beside a bare web view, and never seen to crash).
constexpr std::array<const char*, 2> kSoftwareSettings = {"WEBKIT_DISABLE_DMABUF_RENDERER",
                                                          "WEBKIT_DISABLE_COMPOSITING_MODE"};
// Any of these set by the user means the user has chosen how WebKit draws.
constexpr std::array<const char*, 3> kUserChoices = {"WEBKIT_DISABLE_DMABUF_RENDERER",
                                                     "WEBKIT_DISABLE_COMPOSITING_MODE",
                                                     "WEBKIT_FORCE_COMPOSITING_MODE"};
// Kernel drivers with a render node but no GPU behind it.
constexpr std::array<std::string_view, 2> kSoftwareDrivers = {"vgem", "vkms"};
// Mesa's software drivers, as GALLIUM_DRIVER names them.
constexpr std::array<std::string_view, 3> kSoftwareGallium = {"llvmpipe", "softpipe", "swr"};

template <class List>
bool listed(const List& list, std::string_view name) {
    for (std::string_view entry : list)
        if (entry == name) return true;
    return false;
}

bool hardware_node(const RenderNode& node) { return node.openable && !listed(kSoftwareDrivers, node.driver); }

}  // namespace

bool renders_in_software(const EnvLookup& env, const GpuProbe& probe) {
    if (auto forced = env("LIBGL_ALWAYS_SOFTWARE"); forced && !forced->empty() && *forced != "0") return true;
    if (auto gallium = env("GALLIUM_DRIVER"); gallium && listed(kSoftwareGallium, *gallium)) return true;
    for (const RenderNode& node : probe.render_nodes)
        if (hardware_node(node)) return false;
    return true;
}

std::vector<EnvSetting> renderer_settings(const EnvLookup& env, const GpuProbe& probe) {
    for (const char* name : kUserChoices)
        if (env(name)) return {};
    if (!renders_in_software(env, probe)) return {};
    std::vector<EnvSetting> settings;
    for (const char* name : kSoftwareSettings) settings.push_back({name, "1"});
    return settings;
}

GpuProbe probe_gpu() {
    GpuProbe probe;
    DIR* dir = ::opendir("/dev/dri");
    if (dir == nullptr) return probe;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("renderD", 0) != 0) continue;
        RenderNode node;
        const int fd = ::open(("/dev/dri/" + name).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        node.openable = fd >= 0;
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        const auto driver = std::filesystem::read_symlink("/sys/class/drm/" + name + "/device/driver", ec);
        if (!ec) node.driver = driver.filename().string();
        probe.render_nodes.push_back(std::move(node));
    }
    ::closedir(dir);
    return probe;
}

void choose_renderer() {
    const EnvLookup env = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    for (const EnvSetting& setting : renderer_settings(env, probe_gpu()))
        ::setenv(setting.name.c_str(), setting.value.c_str(), 0);
}

}  // namespace tavrine::platform
