/*
 * Defines the account record and the payloads that create and edit one, each with a RecordFields
 * specialisation that lists its members as pairs of text name and member pointer.
 */
#pragma once
// A place where money is kept, and the two payloads that create and edit one.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string type;
    std::string currency;
    double opening_balance = 0;
    double current_balance = 0;  // derived from the account's ledger rows, never edited directly
    // Having no value is distinct from holding an empty string; the same goes for `color`.
    std::optional<std::string> icon;
    std::optional<std::string> color;
    std::int64_t is_archived = 0;  // 0 or 1
    std::string created_at;
};

// Has no id, current balance, archived flag or creation time, so none of these can be set through
// it.
struct CreateAccountPayload {
    std::string name;
    std::string type;
    std::string currency;
    double opening_balance = 0;
    std::optional<std::string> icon;
    std::optional<std::string> color;
};

// Editing never touches the balance, so there is no opening balance here.
struct UpdateAccountPayload {
    std::string name;
    std::string type;
    std::string currency;
    std::optional<std::string> icon;
    std::optional<std::string> color;
};

// The tuple is written by hand, in the order of the struct. A member added to Account needs its
// own entry here, and the compiler does not check that the text and the pointer beside it name the
// same member.
template <>
struct RecordFields<Account> {
    static constexpr auto fields = std::make_tuple(
        field("id", &Account::id), field("name", &Account::name), field("type", &Account::type),
        field("currency", &Account::currency), field("opening_balance", &Account::opening_balance),
        field("current_balance", &Account::current_balance), field("icon", &Account::icon),
        field("color", &Account::color), field("is_archived", &Account::is_archived),
        field("created_at", &Account::created_at));
};

// Holds the opening balance, which the editing payload's list lacks; the other five names are the
// same in both.
template <>
struct RecordFields<CreateAccountPayload> {
    static constexpr auto fields = std::make_tuple(
        field("name", &CreateAccountPayload::name), field("type", &CreateAccountPayload::type),
        field("currency", &CreateAccountPayload::currency),
        field("opening_balance", &CreateAccountPayload::opening_balance), field("icon", &CreateAccountPayload::icon),
        field("color", &CreateAccountPayload::color));
};

// Member pointers to UpdateAccountPayload, not shared with the creation list even where the names
// match, because each pointer belongs to one struct.
template <>
struct RecordFields<UpdateAccountPayload> {
    static constexpr auto fields = std::make_tuple(
        field("name", &UpdateAccountPayload::name), field("type", &UpdateAccountPayload::type),
        field("currency", &UpdateAccountPayload::currency), field("icon", &UpdateAccountPayload::icon),
        field("color", &UpdateAccountPayload::color));
};

}  // namespace tavrine
