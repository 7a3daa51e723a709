/*
 * Holds the shopping list's stored record and the smaller record used to add to it, each paired
 * with a field table that ties outside names to members.
 */
#pragma once
// The shopping list's records as the pages see them.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct ShoppingListItem {
    std::int64_t id = 0;
    std::string name;
    std::int64_t is_checked = 0;  // 0 to buy, 1 bought
    std::optional<std::string> note;
    std::string created_at;
};

// Carries only what the caller chooses; id, is_checked and created_at have no place here.
struct CreateShoppingItemPayload {
    std::string name;
    std::optional<std::string> note;
};

template <>
struct RecordFields<ShoppingListItem> {
    // The quoted names are the outside spelling, so renaming a member leaves them as they are.
    static constexpr auto fields = std::make_tuple(
        field("id", &ShoppingListItem::id), field("name", &ShoppingListItem::name),
        field("is_checked", &ShoppingListItem::is_checked), field("note", &ShoppingListItem::note),
        field("created_at", &ShoppingListItem::created_at));
};

template <>
struct RecordFields<CreateShoppingItemPayload> {
    static constexpr auto fields = std::make_tuple(field("name", &CreateShoppingItemPayload::name),
                                                   field("note", &CreateShoppingItemPayload::note));
};

}  // namespace tavrine
