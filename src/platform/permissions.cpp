/*
 * Decides whether a framework operation the page names may run, going by tables in the
 * configuration. check_operation splits the name at its first colon, looks the pair up with
 * is_permitted, and for opener:open_url also tries the url against the scope patterns. No state is
 * kept between calls.
 */
#include "platform/permissions.h"

#include "config/app_config.h"

namespace tavrine::platform {

bool is_framework_operation(std::string_view name) { return name.find(':') != std::string_view::npos; }

bool matches_scope_pattern(std::string_view pattern, std::string_view text) {
    // Iterative glob with backtracking to the last '*'.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; a later mismatch comes back here and lets it take
            // one more character. With "a*c" on "abcc", it grows to "b", then "bc", and the last c
            // matches.
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up, so anything but stars left in the pattern is a mismatch.
    return p == pattern.size();
}

bool opener_allows(std::string_view url) {
    for (std::size_t i = 0; i < config::kOpenerScopeCount; ++i)
        if (matches_scope_pattern(config::kOpenerScope[i], url)) return true;
    return false;
}

namespace {

bool is_permitted(std::string_view module, std::string_view operation) {
    for (std::size_t i = 0; i < config::kPermittedModuleCount; ++i) {
        const auto& entry = config::kPermittedOperations[i];
        if (module != entry.module) continue;
        for (const char* op : entry.operations)
            if (operation == op) return true;
    }
    return false;
}

const char* refusal_reason(std::string_view module) {
    for (std::size_t i = 0; i < config::kRefusedModuleCount; ++i)
        if (module == config::kRefusedModules[i].module) return config::kRefusedModules[i].reason;
    return nullptr;
}

}  // namespace

Status check_operation(std::string_view name, const Json& args) {
    const auto colon = name.find(':');
    const std::string_view module = name.substr(0, colon);
    // Without a colon the whole name is the module and the operation is empty.
    const std::string_view operation = colon == std::string_view::npos ? std::string_view{} : name.substr(colon + 1);
    if (!is_permitted(module, operation)) {
        std::string text = "Framework operation " + std::string(name) + " is not permitted";
        if (const char* reason = refusal_reason(module)) (text += ": ") += reason;
        return Error{std::move(text)};
    }
    if (name == "opener:open_url") {
        // find is called only on an object; other arguments fall to the refusal below.
        const auto url = args.is_object() ? args.find("url") : args.end();
        if (!args.is_object() || url == args.end() || !url->is_string())
            return Error{"Framework operation opener:open_url needs a url text"};
        const auto& text = url->get_ref<const std::string&>();
        if (!opener_allows(text)) {
            std::string scope;
            for (std::size_t i = 0; i < config::kOpenerScopeCount; ++i)
                (scope += i > 0 ? ", " : "") += config::kOpenerScope[i];
            return Error{"Opening " + text + " is not permitted: the opener accepts only URLs matching " + scope};
        }
    }
    // Other permitted operations pass on their name alone, whatever their arguments.
    return {};
}

}  // namespace tavrine::platform
