// check_book_changes: asked by the page about once a second, so that a window notices within two
// seconds what another program on the same book wrote (db/book_mark.h). When nothing changed it costs
// one read of two header values.
#include "commands/core/register.h"
#include "db/book_mark.h"

namespace tavrine {

namespace {

Result<Json> check_book_changes(AppState& state) {
    auto conn = state.conn();
    TAV_ASSIGN(const BookChanges changes, notice_book_changes(*conn, conn.book().seen));
    return Json{{"changed", changes.changed}, {"replaced", changes.replaced}};
}

}  // namespace

void register_book_changes(CommandTable& table) {
    table.sync("check_book_changes", needs_state, check_book_changes);
}

}  // namespace tavrine
