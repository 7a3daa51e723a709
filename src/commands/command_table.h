#pragma once
// The command table is data: one row per command with its name, mode, context and argument keys.
// The table reads and type-checks the arguments, so a handler only does the work:
//
//   table.sync("delete_goal", needs_db, Arg<std::int64_t>{"id"}, delete_goal);
//
// with `Status delete_goal(Db& db, std::int64_t id)`. `needs_db` locks the connection for the whole call
// and hands the handler the locked `Db&`; helpers below a handler take `Db&` too, so nothing locks twice.
// Asynchronous work that must release the connection between steps takes `needs_state` (AppState&) or
// `needs_app` instead.
//
// Handlers return Result<T> for any T that write_json understands (records, lists, scalars, Json),
// or Status for commands that answer null. Optional arguments are std::optional<T>: missing or null
// both mean "not given".
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/app_state.h"
#include "lib/app_handle.h"
#include "lib/json.h"
#include "lib/result.h"
#include "models/record.h"

namespace tavrine {

// What the framework supplies besides the JSON arguments.
struct CommandContext {
    AppState* state = nullptr;
    AppHandle* app = nullptr;
};

struct NeedsDb {};
struct NeedsState {};
struct NeedsApp {};
struct NeedsStateAndApp {};
struct NeedsNothing {};
inline constexpr NeedsDb needs_db{};
inline constexpr NeedsState needs_state{};
inline constexpr NeedsApp needs_app{};
inline constexpr NeedsStateAndApp needs_state_and_app{};
inline constexpr NeedsNothing needs_nothing{};

template <class T>
struct Arg {
    const char* key;
};

enum class CommandMode { Sync, Async };

// A handler takes the context and the argument object and answers serialised JSON or an error text.
using CommandHandler = std::function<Result<PrewrittenJson>(const CommandContext&, const Json& args)>;

struct CommandEntry {
    CommandMode mode;
    CommandHandler handler;
    std::vector<std::string> arg_keys;  // in the handler's order; the pages' command map must name the same
    // Set for the few commands that refuse an argument object naming one key twice.
    bool refuses_duplicate_keys = false;
};

namespace detail {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_key(std::string_view command, std::string_view key);

template <class T>
Result<T> read_arg(const Json& args, const char* key, std::string_view command) {
    const Json* value = nullptr;
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end()) value = &*it;
    }
    if (value == nullptr || (is_optional<T>::value && value->is_null())) {
        if constexpr (is_optional<T>::value) return T{};
        return Error{invalid_args(key, command, missing_key(command, key))};
    }
    auto r = read_json<T>(*value);
    if (!r) return Error{invalid_args(key, command, r.error())};
    return r;
}

template <class R>
Result<PrewrittenJson> serialise(R&& result) {
    using T = std::decay_t<R>;
    if constexpr (std::is_same_v<T, Status>) {
        if (!result) return result.take_error();
        return PrewrittenJson{"null"};
    } else {
        if (!result) return result.take_error();
        if constexpr (std::is_same_v<std::decay_t<decltype(result.value())>, PrewrittenJson>)
            return std::move(result.value());
        else
            return PrewrittenJson{to_json_text(result.value())};
    }
}

template <class Needs, class F, class... V>
decltype(auto) call_with_context(const CommandContext& ctx, F& fn, V&&... values) {
    if constexpr (std::is_same_v<Needs, NeedsDb>) {
        auto db = ctx.state->conn();
        return fn(*db, std::forward<V>(values)...);
    } else if constexpr (std::is_same_v<Needs, NeedsState>) return fn(*ctx.state, std::forward<V>(values)...);
    else if constexpr (std::is_same_v<Needs, NeedsApp>) return fn(*ctx.app, std::forward<V>(values)...);
    else if constexpr (std::is_same_v<Needs, NeedsStateAndApp>)
        return fn(*ctx.state, *ctx.app, std::forward<V>(values)...);
    else return fn(std::forward<V>(values)...);
}

}  // namespace detail

class CommandTable {
public:
    template <class Needs, class... Parts>
    void sync(const std::string& name, Needs needs, Parts&&... parts) {
        add(name, CommandMode::Sync, needs, std::forward_as_tuple(parts...),
            std::make_index_sequence<sizeof...(Parts) - 1>{});
    }
    template <class Needs, class... Parts>
    void async(const std::string& name, Needs needs, Parts&&... parts) {
        add(name, CommandMode::Async, needs, std::forward_as_tuple(parts...),
            std::make_index_sequence<sizeof...(Parts) - 1>{});
    }

    // The command `name`, already in the table, refuses arguments whose records name a key twice.
    void refuse_duplicate_keys(const std::string& name);

    // Exact, case-sensitive lookup; nullptr when the name is not a command.
    const CommandEntry* find(const std::string& name) const;
    std::size_t size() const { return entries_.size(); }
    // Every row, by name.
    const std::map<std::string, CommandEntry>& entries() const { return entries_; }

private:
    template <class Needs, class Tuple, std::size_t... I>
    void add(const std::string& name, CommandMode mode, Needs, Tuple parts, std::index_sequence<I...>) {
        auto fn = std::get<sizeof...(I)>(parts);
        auto args = std::make_tuple(std::get<I>(parts)...);
        CommandHandler handler = [name, fn, args](const CommandContext& ctx,
                                                  const Json& json) mutable -> Result<PrewrittenJson> {
            return resolve_and_call<Needs>(name, fn, args, ctx, json, std::index_sequence<I...>{});
        };
        insert(name, CommandEntry{mode, std::move(handler), {std::get<I>(parts).key...}});
    }

    template <class Needs, class F, class ArgTuple, std::size_t... I>
    static Result<PrewrittenJson> resolve_and_call(const std::string& name, F& fn, const ArgTuple& args,
                                                const CommandContext& ctx, const Json& json,
                                                std::index_sequence<I...>) {
        // Arguments resolve left to right; the first that fails ends the call before the command runs.
        std::tuple<std::optional<typename ArgType<std::tuple_element_t<I, ArgTuple>>::type>...> values;
        std::optional<Error> error;
        const auto resolve_one = [&](auto index) {
            constexpr std::size_t k = decltype(index)::value;
            using T = typename ArgType<std::tuple_element_t<k, ArgTuple>>::type;
            auto r = detail::read_arg<T>(json, std::get<k>(args).key, name);
            if (!r) {
                error = r.take_error();
                return false;
            }
            std::get<k>(values).emplace(std::move(r).value());
            return true;
        };
        (void)resolve_one;
        (void)(resolve_one(std::integral_constant<std::size_t, I>{}) && ...);
        if (error) return *error;
        return detail::serialise(detail::call_with_context<Needs>(ctx, fn, std::move(*std::get<I>(values))...));
    }

    template <class A>
    struct ArgType;
    template <class T>
    struct ArgType<Arg<T>> {
        using type = T;
    };

    void insert(const std::string& name, CommandEntry entry);
    std::map<std::string, CommandEntry> entries_;
};

}  // namespace tavrine
