/*
 * Spells bytes drawn from std::random_device as hex text.
 */
#include "platform/random_token.h"

#include <random>

namespace tavrine::platform {

std::string random_hex(std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string out;
    out.reserve(2 * bytes);
    unsigned word = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        // One word serves four bytes, lowest first: 0x0a1b2c3d comes out as "3d2c1b0a".
        if (i % 4 == 0) word = device();
        const unsigned byte = (word >> (8 * (i % 4))) & 0xff;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    }
    return out;
}

}  // namespace tavrine::platform
