#pragma once
// A tag name that transactions carry (unique, case-sensitive).
#include <cstdint>
#include <string>

#include "models/record.h"

namespace tavrine {

struct Tag {
    std::int64_t id = 0;
    std::string name;
};

template <>
struct RecordFields<Tag> {
    static constexpr auto fields = std::make_tuple(field("id", &Tag::id), field("name", &Tag::name));
};

}  // namespace tavrine
