/*
 * Defines the category record and one payload shared by creation and update, each with a
 * RecordFields list of text names and member pointers.
 */
#pragma once
// A category of income or expense, optionally under a parent category.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct Category {
    std::int64_t id = 0;
    std::string name;
    std::string kind;
    // No value means no parent. The type does not stop a category from naming itself or a missing
    // one.
    std::optional<std::int64_t> parent_id;
    std::optional<std::string> icon;
    std::optional<std::string> color;
};

// Creation and update take the same fields.
struct CategoryPayload {
    std::string name;
    std::string kind;
    std::optional<std::int64_t> parent_id;
    std::optional<std::string> icon;
    std::optional<std::string> color;
};
using CreateCategoryPayload = CategoryPayload;
using UpdateCategoryPayload = CategoryPayload;

template <>
struct RecordFields<Category> {
    static constexpr auto fields =
        std::make_tuple(field("id", &Category::id), field("name", &Category::name), field("kind", &Category::kind),
                        field("parent_id", &Category::parent_id), field("icon", &Category::icon),
                        field("color", &Category::color));
};

// Serves both payload aliases, since they are the same type. Giving update a field of its own
// would take a separate struct with its own specialisation.
template <>
struct RecordFields<CategoryPayload> {
    static constexpr auto fields = std::make_tuple(
        field("name", &CategoryPayload::name), field("kind", &CategoryPayload::kind),
        field("parent_id", &CategoryPayload::parent_id), field("icon", &CategoryPayload::icon),
        field("color", &CategoryPayload::color));
};

}  // namespace tavrine
