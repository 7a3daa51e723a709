#include "commands/core/pin_hash.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>

namespace tavrine {

namespace {

// crypt_r's scratch area is large and holds intermediate state of the secret: it lives on the heap
// and is wiped together with the copy of the secret when the hashing is done.
class CryptScratch {
public:
    explicit CryptScratch(std::string_view secret) : data_(std::make_unique<crypt_data>()), secret_(secret) {}
    ~CryptScratch() {
        OPENSSL_cleanse(data_.get(), sizeof(crypt_data));
        OPENSSL_cleanse(secret_.data(), secret_.size());
    }
    CryptScratch(const CryptScratch&) = delete;
    CryptScratch& operator=(const CryptScratch&) = delete;

    // The hash text, or nullptr when the hasher refused the setting or failed.
    const char* hash(const char* setting) {
        errno = 0;
        const char* out = crypt_r(secret_.c_str(), setting, data_.get());
        // Failures come back as NULL or as a token starting with '*', depending on how the library was built.
        if (out == nullptr || out[0] == '*') return nullptr;
        return out;
    }

private:
    std::unique_ptr<crypt_data> data_;
    std::string secret_;
};

std::string errno_text(const char* fallback) {
    return errno != 0 ? std::generic_category().message(errno) : fallback;
}

}  // namespace

Result<std::string> bcrypt_hash(std::string_view secret, int cost) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    errno = 0;
    // No random bytes given: the library draws the 16-byte salt from the operating system itself.
    if (crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), nullptr, 0, setting, sizeof setting) == nullptr)
        return Error{errno_text("could not make a bcrypt salt")};
    CryptScratch scratch(secret);
    const char* out = scratch.hash(setting);
    if (out == nullptr) return Error{errno_text("bcrypt hashing failed")};
    return std::string(out);
}

std::optional<int> bcrypt_cost(std::string_view stored) {
    // "$2a$", "$2b$" or "$2y$", then the cost as two digits and "$".
    if (stored.size() < 7 || stored.substr(0, 2) != "$2" || stored[3] != '$' || stored[6] != '$') return {};
    if (stored[2] != 'a' && stored[2] != 'b' && stored[2] != 'y') return {};
    const char tens = stored[4], ones = stored[5];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return {};
    return (tens - '0') * 10 + (ones - '0');
}

bool bcrypt_verify(std::string_view secret, const std::string& stored) {
    // The crypt library knows other schemes too; a PIN is only ever checked against a bcrypt string, and
    // only at a cost this program could have written: each step up doubles the time, and a tampered
    // cost of 31 would hold the database for hours.
    const std::optional<int> cost = bcrypt_cost(stored);
    if (!cost || *cost < kMinPinHashCost || *cost > kMaxPinHashCost) return false;
    CryptScratch scratch(secret);
    const char* out = scratch.hash(stored.c_str());
    if (out == nullptr) return false;
    const std::string_view computed(out);
    // The length is no secret; the bytes are compared in constant time.
    return computed.size() == stored.size() && CRYPTO_memcmp(computed.data(), stored.data(), stored.size()) == 0;
}

}  // namespace tavrine
