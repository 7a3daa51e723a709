#pragma once
// What the program holds about its book beside the connection. It belongs to the book the connection
// has open: it lives inside AppState, is reached through the connection's turn (AppState::Guard::book()),
// and starts afresh whenever the connection is replaced (a restore opens the book again).
#include <cstdint>
#include <optional>

#include "lib/reply.h"

namespace tavrine {

// The unfiltered transaction list written ahead while the window starts, with the journal's place when
// it was read (commands/accounts/transaction_changes.h).
struct PreparedList {
    std::int64_t epoch = 0;
    std::int64_t seq = 0;
    PrewrittenJson answer;
};

// What the connection saw of the book when the page last asked whether another program changed it
// (book_mark.h).
struct BookSeen {
    std::int64_t data_version = 0;
    std::int64_t mark = 0;
};

struct BookState {
    std::optional<PreparedList> prepared_list;
    std::optional<BookSeen> seen;
};

}  // namespace tavrine
