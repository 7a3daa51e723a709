/*
 * Carries the outcome of a call that may fail as a plain value: a Result holds either a T or an
 * Error, and the void form holds at most an Error. Callers test ok() before reading either side.
 * TAV_TRY and TAV_ASSIGN make that test and return the error early, so the function around them
 * must return a type that an Error converts to.
 */
#pragma once
// Every command and helper returns either its value or one human-readable error text.
// No exceptions cross a command boundary.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavrine {

struct Error {
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
public:
    // The alternative is picked by index, so ok() needs only to test for index 0, whatever T is.
    // Both constructors are implicit, which lets a function return a plain value or an Error
    // directly.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(v_).text; }
    Error take_error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    // Default construction means success: no error is stored.
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_->text; }
    Error take_error() const { return *error_; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

inline Error with_lead(std::string_view lead, const std::string& text) {
    return Error{std::string(lead) + text};
}

}  // namespace tavrine

// Propagates the error of a Result-returning expression to the enclosing function.
#define TAV_TRY(expr)                                      \
    do {                                                   \
        auto&& tav_try_result_ = (expr);                   \
        if (!tav_try_result_) return tav_try_result_.take_error(); \
    } while (0)

#define TAV_CONCAT_INNER(a, b) a##b
// The extra level lets __LINE__ expand before ## joins it, so uses on different source lines get
// differently named temporaries.
#define TAV_CONCAT(a, b) TAV_CONCAT_INNER(a, b)
// Binds the value of a Result-returning expression, or returns its error.
#define TAV_ASSIGN(decl, expr) TAV_ASSIGN_IMPL(TAV_CONCAT(tav_assign_, __LINE__), decl, expr)
// Expands to several statements, so it cannot be the unbraced body of an `if`.
#define TAV_ASSIGN_IMPL(tmp, decl, expr)       \
    auto tmp = (expr);                         \
    if (!tmp) return tmp.take_error();         \
    decl = std::move(tmp).value()
