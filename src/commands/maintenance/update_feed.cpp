/*
 * Turns the downloaded text of a version feed and a checksum list into decisions, without touching
 * network, disk or shared state. A feed body passes a nesting check, then the JSON parser, then
 * the URL check, and a failure at any of these ends in the same unusable-feed answer. The version
 * comparison only sets a flag on a feed already accepted. For the package itself, the installer
 * looks up the published digest by file name and compares it with the hash computed here, so both
 * are produced as lower-case hex.
 */
#include "commands/maintenance/update_feed.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>

#include "lib/json.h"

namespace tavrine {
namespace {

struct UrlParts {
    // Both views point into the URL that was split, so that text must outlive them.
    std::string_view host;
    std::string_view path;  // from the first "/" after the host
};

// The scheme must match in lower case, and a URL with no "/" after the host gives nothing. The
// host part keeps a port if there is one, so a URL with a port does not equal a trusted host
// without one.
std::optional<UrlParts> split_https_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
    const std::string_view rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return UrlParts{rest.substr(0, slash), rest.substr(slash)};
}

// Checked on the raw text before any splitting. "%2e%2e" would decode to "..", and whatever
// precedes an "@" is user information rather than the host. Reading bytes as unsigned puts
// non-ASCII ones above 0x7f, so they are refused too.
bool has_forbidden_char(std::string_view url) {
    if (url.find("..") != std::string_view::npos) return true;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f || c == '%' || c == '\\' || c == '@' || c == '?' || c == '#') return true;
    return false;
}

std::vector<std::uint32_t> version_numbers(std::string_view text) {
    while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    std::vector<std::uint32_t> numbers;
    while (true) {
        const std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        // from_chars accepts no leading plus sign, so one is dropped first.
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        std::uint32_t n = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // The whole part has to be consumed: "v0.1.10" gives 0, 1, 10, while a part with trailing
        // letters or a value beyond 32 bits adds nothing.
        if (!part.empty() && ec == std::errc{} && end == part.data() + part.size()) numbers.push_back(n);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return numbers;
}

// A missing key and a value of another type look the same to the caller, so a numeric "notes"
// falls back to the default text instead of throwing.
std::optional<std::string> string_key(const Json& feed, const char* key) {
    auto it = feed.find(key);
    if (it == feed.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The feed is a flat object; a body nested deeper than this is refused before a value is built, since
// building and freeing a deeply nested tree recurses.
constexpr int kMaxFeedNesting = 32;

// Brackets inside strings are text, not nesting, so quotes and backslash escapes are tracked. The
// 33rd open bracket refuses the body; malformed JSON is left to the parser.
bool nested_too_deep(std::string_view body) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : body) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxFeedNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// The first two blank-separated tokens of a line.
std::vector<std::string_view> first_two_tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (tokens.size() < 2) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

}  // namespace

bool is_trusted_update_url(std::string_view url) {
    if (has_forbidden_char(url)) return false;
    const auto parts = split_https_url(url);
    if (!parts) return false;
    for (const char* prefix : TRUSTED_UPDATE_URL_PREFIXES) {
        const auto trusted = split_https_url(prefix);
        // The host is compared whole and the path by its start. The prefixes are dereferenced
        // unchecked, so each must be https with a path, and its closing "/" stops a sibling folder
        // with a longer name from matching.
        if (parts->host == trusted->host && parts->path.substr(0, trusted->path.size()) == trusted->path) return true;
    }
    return false;
}

bool is_version_greater(std::string_view latest, std::string_view current) {
    const auto a = version_numbers(latest);
    const auto b = version_numbers(current);
    // The first differing position decides: 0.2 against 0.1.9 is greater at the second number,
    // while 1.0 and 1.0.0 are equal and so not greater.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::uint32_t x = i < a.size() ? a[i] : 0;
        const std::uint32_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

AppUpdateInfo unusable_feed() {
    AppUpdateInfo info;
    info.install_mode = "none";
    return info;
}

AppUpdateInfo read_update_feed(std::string_view body) {
    if (nested_too_deep(body)) return unusable_feed();
    Json feed;
    try {
        // Comments stay syntax errors, which keeps the parser's idea of where strings begin in
        // step with the nesting scan above.
        feed = Json::parse(body.begin(), body.end(), nullptr, true, false);
    } catch (const std::exception&) {
        return unusable_feed();
    }
    if (!feed.is_object()) return unusable_feed();
    const auto version = string_key(feed, "version");
    if (!version) return unusable_feed();
    // Without a "tarball_url" the address is built from the version, e.g.
    // "tavrine-0.2.0-linux-x86_64.tar.gz". The version is feed text as well, so the built address
    // goes through the same check.
    const std::string url = string_key(feed, "tarball_url")
                                .value_or(std::string(kRawFilePrefix) + "main/dist-packages/tavrine-" + *version +
                                          "-linux-x86_64.tar.gz");
    if (!is_trusted_update_url(url)) return unusable_feed();

    AppUpdateInfo info;
    info.has_update = is_version_greater(*version, CURRENT_APP_VERSION);
    info.latest_version = *version;
    info.release_notes = string_key(feed, "notes").value_or("Performance improvements and bug fixes.");
    info.published_at = string_key(feed, "release_date").value_or("");
    info.download_url = url;
    // Set for every usable feed, even when has_update is false.
    info.install_mode = "in_app";
    return info;
}

std::optional<std::string> find_published_digest(std::string_view sums, std::string_view file_name) {
    while (!sums.empty()) {
        const std::size_t end = sums.find('\n');
        std::string_view line = sums.substr(0, end);
        // Advanced before any test, so each "continue" below moves on to the next line.
        sums = end == std::string_view::npos ? std::string_view{} : sums.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const auto tokens = first_two_tokens(line);
        if (tokens.size() < 2) continue;
        std::string_view digest = tokens[0];
        std::string_view name = tokens[1];
        while (!name.empty() && name.front() == '*') name.remove_prefix(1);
        // SHA-256 is 32 bytes, hence 64 hex digits. A malformed digest beside the right name is
        // passed over, and a later valid line can still answer.
        if (name != file_name || digest.size() != 64) continue;
        bool hex = true;
        for (char c : digest) hex = hex && is_hex_digit(c);
        if (!hex) continue;
        std::string lower(digest);
        for (char& c : lower)
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        return lower;
    }
    return std::nullopt;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits plus the terminator fill the buffer; the zero padding keeps byte 10 as "0a",
        // so the length stays fixed.
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

}  // namespace tavrine
