#pragma once
// Records exchanged with the pages are plain structs that list their fields once:
//
//   struct Tag { int64_t id; std::string name; };
//   template <> struct RecordFields<Tag> {
//       static constexpr auto fields = std::make_tuple(field("id", &Tag::id), field("name", &Tag::name));
//   };
//
// From that one list come both directions: read_json<T> (an object by key, or an array of fields in
// order; unknown keys ignored; std::optional members may be missing or null) and write_json (keys in
// the listed order, streamed straight into text without building a JSON tree).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "lib/json.h"
#include "lib/reply.h"
#include "lib/result.h"
#include "models/json_writer.h"

namespace tavrine {

template <class C, class M>
struct Field {
    const char* name;
    M C::*member;
};

template <class C, class M>
constexpr Field<C, M> field(const char* name, M C::*member) {
    return {name, member};
}

// Specialise with a `static constexpr auto fields = std::make_tuple(field(...), ...)`.
template <class T>
struct RecordFields;

template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(RecordFields<T>::fields)>> : std::true_type {};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

// The longest text a record read from the pages may carry in one field (a name, a note, a tag), in
// characters: far past anything typed, and short enough that no list slows down for it. Other texts
// that cross (file contents, paths) are command arguments, not record fields.
inline constexpr std::size_t kMaxTextLength = 4000;

namespace detail {
std::string json_kind(const Json& j);
// "Text is too long ..." when `j` is a text, or a list holding one, of more than kMaxTextLength characters.
std::optional<Error> text_bound_error(const Json& j);
std::string invalid_type(const Json& j, std::string_view expected);
}  // namespace detail

// ---- reading ---------------------------------------------------------------------------------

template <class T>
Result<T> read_json(const Json& j);

namespace detail {

template <class T>
Result<T> read_record(const Json& j) {
    if (!j.is_object() && !j.is_array()) return Error{invalid_type(j, "a record")};
    // A record sent as an array carries every field, in order, optional ones included.
    constexpr std::size_t field_count = std::tuple_size_v<std::decay_t<decltype(RecordFields<T>::fields)>>;
    if (j.is_array() && j.size() != field_count)
        return Error{"invalid length " + std::to_string(j.size()) + ", expected " + std::to_string(field_count) +
                     " fields"};
    T out{};
    std::optional<Error> error;
    std::size_t index = 0;
    const auto read_one = [&](auto f) {
        if (error) return;
        using M = std::remove_reference_t<decltype(out.*(f.member))>;
        const Json* value = nullptr;
        if (j.is_object()) {
            auto it = j.find(f.name);
            if (it != j.end()) value = &*it;
        } else if (index < j.size()) {
            value = &j[index];
        }
        ++index;
        if (value == nullptr) {
            if constexpr (is_optional<M>::value) return;
            error = Error{std::string("missing field `") + f.name + "`"};
            return;
        }
        if constexpr (!std::is_same_v<M, Json>) {
            if (auto too_long = text_bound_error(*value)) {
                error = Error{too_long->text + " (field `" + f.name + "`)"};
                return;
            }
        }
        auto r = read_json<M>(*value);
        if (!r) {
            error = Error{r.error() + " (field `" + f.name + "`)"};
            return;
        }
        out.*(f.member) = std::move(r).value();
    };
    std::apply([&](auto... fs) { (read_one(fs), ...); }, RecordFields<T>::fields);
    if (error) return *error;
    return out;
}

}  // namespace detail

template <class T>
Result<T> read_json(const Json& j) {
    if constexpr (std::is_same_v<T, Json>) {
        return j;
    } else if constexpr (is_optional<T>::value) {
        if (j.is_null()) return T{};
        auto r = read_json<typename T::value_type>(j);
        if (!r) return r.take_error();
        return T{std::move(r).value()};
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return Error{detail::invalid_type(j, "a boolean")};
        return j.get<bool>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (j.is_number_unsigned()) {
            if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                return Error{detail::invalid_type(j, "a 64-bit signed integer")};
            return static_cast<std::int64_t>(j.get<std::uint64_t>());
        }
        if (j.is_number_integer()) return j.get<std::int64_t>();
        if (j.is_number_float()) {
            // Range first: converting an out-of-range double to an integer is undefined.
            double d = j.get<double>();
            if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 &&
                d == static_cast<double>(static_cast<std::int64_t>(d)))
                return static_cast<std::int64_t>(d);
        }
        return Error{detail::invalid_type(j, "an integer")};
    } else if constexpr (std::is_same_v<T, double>) {
        if (!j.is_number()) return Error{detail::invalid_type(j, "a number")};
        return j.get<double>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return Error{detail::invalid_type(j, "a string")};
        return j.get<std::string>();
    } else if constexpr (is_vector<T>::value) {
        if (!j.is_array()) return Error{detail::invalid_type(j, "a list")};
        T out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto r = read_json<typename T::value_type>(j[i]);
            if (!r) return Error{r.error() + " (item " + std::to_string(i) + ")"};
            out.push_back(std::move(r).value());
        }
        return out;
    } else {
        static_assert(is_record<T>::value, "read_json: type has no RecordFields");
        return detail::read_record<T>(j);
    }
}

// ---- writing ---------------------------------------------------------------------------------

template <class T>
void write_json(JsonWriter& w, const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        w.raw(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    } else if constexpr (std::is_same_v<T, PrewrittenJson>) {
        w.raw(value.text);
    } else if constexpr (is_optional<T>::value) {
        if (value) write_json(w, *value);
        else w.null();
    } else if constexpr (std::is_same_v<T, bool>) {
        w.boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
        w.integer(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        w.number(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.string(value);
    } else if constexpr (is_vector<T>::value) {
        w.begin_array();
        for (const auto& item : value) {
            w.next();
            write_json(w, item);
        }
        w.end_array();
    } else {
        static_assert(is_record<T>::value, "write_json: type has no RecordFields");
        w.begin_object();
        std::apply([&](auto... fs) { ((w.key(fs.name), write_json(w, value.*(fs.member))), ...); },
                   RecordFields<T>::fields);
        w.end_object();
    }
}

template <class T>
std::string to_json_text(const T& value) {
    JsonWriter w;
    write_json(w, value);
    return w.take();
}

// A JSON tree of a record, for tests and for the few places that need to edit one.
template <class T>
Json to_json(const T& value) {
    return Json::parse(to_json_text(value));
}

}  // namespace tavrine
