/*
 * Models a savings goal as the pages read it, along with the payloads that create it, edit it and
 * move its saved amount. Goal mixes entered values with two figures that follow from them, and the
 * payloads leave those two out. Each struct has a RecordFields table below it that gives its
 * members their text keys.
 */
#pragma once
// The records of the goal commands. Goal amounts are plain numbers, stored as entered, that the pages
// show in the base currency; goals never touch an account.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

// color and icon are plain strings in Goal but optional in the create and update payloads, so a
// goal needs some value when they are absent. Being inline, each constant is one object shared by
// all the source files that include the header.
inline constexpr const char* kDefaultGoalColor = "#8b5cf6";
inline constexpr const char* kDefaultGoalIcon = "target";

struct Goal {
    std::int64_t id = 0;
    std::string name;
    double target_amount = 0;
    double current_amount = 0;
    std::optional<std::string> target_date;
    std::optional<std::int64_t> account_id;
    std::string color;
    std::string icon;
    std::optional<std::string> note;
    // Held apart from percentage, and UpdateGoalPayload can carry it, so the flag and the amounts
    // can be set independently of each other.
    std::int64_t is_reached = 0;
    std::string created_at;
    // With a target of 200 and 50 saved this is 25 and remaining_amount is 150. With 250 saved the
    // two limits apply: 100 here and 0 there.
    double percentage = 0;        // share of the target saved, 0 to 100
    double remaining_amount = 0;  // still missing, never below 0
};

struct CreateGoalPayload {
    std::string name;
    double target_amount = 0;
    // Absent is distinct from an explicit 0 here, while UpdateGoalPayload has a plain number that
    // says 0 when it is not set.
    std::optional<double> current_amount;
    std::optional<std::string> target_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::optional<std::string> note;
};

struct UpdateGoalPayload {
    std::string name;
    double target_amount = 0;
    double current_amount = 0;
    std::optional<std::string> target_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::optional<std::string> note;
    // Starts at 0, so code that fills this record itself has to copy the flag of a reached goal or
    // the record says it is not reached.
    std::int64_t is_reached = 0;
};

// Holds a change and not a new total: 30 adds 30 to what is saved, and -20 takes 20 out.
struct ContributeGoalPayload {
    std::int64_t goal_id = 0;
    double amount = 0;  // negative for a withdrawal
    std::optional<std::string> note;
};

template <>
struct RecordFields<Goal> {
    using R = Goal;
    static constexpr auto fields = std::make_tuple(
        field("id", &R::id), field("name", &R::name), field("target_amount", &R::target_amount),
        field("current_amount", &R::current_amount), field("target_date", &R::target_date),
        field("account_id", &R::account_id), field("color", &R::color), field("icon", &R::icon),
        field("note", &R::note), field("is_reached", &R::is_reached), field("created_at", &R::created_at),
        field("percentage", &R::percentage), field("remaining_amount", &R::remaining_amount));
};

template <>
struct RecordFields<CreateGoalPayload> {
    using P = CreateGoalPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("target_amount", &P::target_amount),
        field("current_amount", &P::current_amount), field("target_date", &P::target_date),
        field("account_id", &P::account_id), field("color", &P::color), field("icon", &P::icon),
        field("note", &P::note));
};

template <>
struct RecordFields<UpdateGoalPayload> {
    using P = UpdateGoalPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("target_amount", &P::target_amount),
        field("current_amount", &P::current_amount), field("target_date", &P::target_date),
        field("account_id", &P::account_id), field("color", &P::color), field("icon", &P::icon),
        field("note", &P::note), field("is_reached", &P::is_reached));
};

template <>
struct RecordFields<ContributeGoalPayload> {
    using P = ContributeGoalPayload;
    static constexpr auto fields =
        std::make_tuple(field("goal_id", &P::goal_id), field("amount", &P::amount), field("note", &P::note));
};

}  // namespace tavrine
