#pragma once
// Records of the PIN commands. PIN texts arrive in payloads only; nothing here is ever written back.
#include <cstdint>
#include <string>

#include "models/record.h"

namespace tavrine {

struct PinVerifyResult {
    bool valid = false;
    std::int64_t lockout_seconds = 0;
    std::int64_t remaining_attempts = 0;
};

template <>
struct RecordFields<PinVerifyResult> {
    static constexpr auto fields = std::make_tuple(field("valid", &PinVerifyResult::valid),
                                                   field("lockout_seconds", &PinVerifyResult::lockout_seconds),
                                                   field("remaining_attempts", &PinVerifyResult::remaining_attempts));
};

struct ChangePinPayload {
    std::string current_pin;
    std::string new_pin;
};

template <>
struct RecordFields<ChangePinPayload> {
    static constexpr auto fields =
        std::make_tuple(field("current_pin", &ChangePinPayload::current_pin), field("new_pin", &ChangePinPayload::new_pin));
};

}  // namespace tavrine
