#pragma once
// A command written against the connection, run with the connection lock held for its whole call.
#include <utility>

#include "db/app_state.h"

namespace tavrine {

template <auto Fn>
inline constexpr auto locked = [](AppState& state, auto&&... args) {
    auto db = state.conn();
    return Fn(*db, std::forward<decltype(args)>(args)...);
};

}  // namespace tavrine
