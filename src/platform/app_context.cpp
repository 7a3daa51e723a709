/*
 * Builds the start-up context by checking the compiled-in version, window label and entry page in
 * turn, and returns an Error at the first check that fails. The content policy and the entry
 * address are put together only after those checks.
 */
#include "platform/app_context.h"

#include <charconv>

#include "platform/content_policy.h"
#include "platform/embedded_pages.h"

namespace tavrine::platform {

Result<SemanticVersion> parse_semantic_version(const std::string& text) {
    std::string_view core = text;
    // "1.4.2-beta+7" is cut to "1.4.2", so no minus sign can reach from_chars below.
    if (auto cut = core.find_first_of("-+"); cut != std::string_view::npos) core = core.substr(0, cut);
    int parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? core.find('.', pos) : core.size();
        if (end == std::string_view::npos) return Error{"version " + text + " is not MAJOR.MINOR.PATCH"};
        const std::string_view digits = core.substr(pos, end - pos);
        if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
            return Error{"version " + text + " is not MAJOR.MINOR.PATCH"};
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parts[i]);
        // Refuses a number too large for int as well as trailing characters.
        if (ec != std::errc{} || ptr != digits.data() + digits.size())
            return Error{"version " + text + " is not MAJOR.MINOR.PATCH"};
        pos = end + 1;
    }
    return SemanticVersion{parts[0], parts[1], parts[2]};
}

Result<AppContext> build_app_context(std::span<const assets::EmbeddedFile> pages,
                                     const std::vector<std::string>& script_digests) {
    AppContext ctx;
    ctx.identity = &config::kIdentity;
    TAV_ASSIGN(ctx.version, parse_semantic_version(config::kIdentity.version));
    ctx.window = &config::kMainWindow;
    if (std::string_view(ctx.window->label).empty()) return Error{"the window has no label"};
    if (find_file(pages, ctx.window->page) == nullptr)
        return Error{std::string("the embedded pages hold no ") + ctx.window->page +
                     " (was the program built without its pages?)"};
    ctx.content_policy = build_content_policy(script_digests);
    // Only a view is kept, so the page table must outlive the context.
    ctx.pages = pages;
    ctx.entry_url = std::string(kAppOrigin) + ctx.window->page;
    ctx.icon_rgba = config::kWindowIcon;
    ctx.icon_size = config::kWindowIconSize;
    return ctx;
}

}  // namespace tavrine::platform
