/*
 * Writes the configured directives out as one policy string, each name followed by its own sources
 * and then by what its `then` case adds.
 */
#include "platform/content_policy.h"

#include "config/app_config.h"

namespace tavrine::platform {

std::string build_content_policy(const std::vector<std::string>& script_digests) {
    using config::FrameworkSources;
    std::string policy;
    for (std::size_t i = 0; i < config::kContentPolicyCount; ++i) {
        const auto& directive = config::kContentPolicy[i];
        // The separator goes before a directive, not after it, so two of them give "a x; b y" with
        // nothing trailing.
        if (i > 0) policy += "; ";
        policy += directive.name;
        for (const char* source : directive.sources) (policy += ' ') += source;
        switch (directive.then) {
            case FrameworkSources::CommandChannel: (policy += ' ') += kCommandChannelSources; break;
            case FrameworkSources::AssetProtocol: (policy += ' ') += kAssetProtocolSources; break;
            case FrameworkSources::ScriptDigests:
                for (const auto& digest : script_digests) (policy += ' ') += digest;
                break;
            case FrameworkSources::None: break;
        }
    }
    return policy;
}

}  // namespace tavrine::platform
