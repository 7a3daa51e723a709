#include "platform/large_replies.h"

#include <deque>
#include <random>
#include <utility>

namespace tavrine::platform {

namespace {

constexpr std::size_t kMaxKept = 8;

struct Kept {
    std::string token;
    std::string json;
};

std::deque<Kept>& kept() {
    static std::deque<Kept> replies;
    return replies;
}

std::string new_token() {
    static std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const unsigned word = device();
        for (int k = 0; k < 8; ++k) out += hex[(word >> (4 * k)) & 0xf];
    }
    return out;
}

bool is_token(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string keep_large_reply(std::string json) {
    auto& replies = kept();
    while (replies.size() >= kMaxKept) replies.pop_front();
    std::string token = new_token();
    replies.push_back(Kept{token, std::move(json)});
    return token;
}

std::optional<std::string> take_large_reply(std::string_view path) {
    if (path.substr(0, kLargeReplyPath.size()) != kLargeReplyPath) return std::nullopt;
    const std::string_view token = path.substr(kLargeReplyPath.size());
    if (!is_token(token)) return std::nullopt;
    auto& replies = kept();
    for (auto it = replies.begin(); it != replies.end(); ++it) {
        if (it->token != token) continue;
        std::string json = std::move(it->json);
        replies.erase(it);
        return json;
    }
    return std::nullopt;
}

}  // namespace tavrine::platform
