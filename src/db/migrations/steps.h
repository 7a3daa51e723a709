#pragma once
// The numbered schema migrations as data: each is one fixed SQL text and the way the runner hands it to
// SQLite. A file records every migration it has applied, so these texts never change once released;
// a schema change is a new migration at the end.
#include <span>

namespace tavrine::migrations {

enum class Mode {
    Batch,       // the whole text is one batch; the first failing statement ends the migration
    Statements,  // cut at ';' and run piece by piece; a column that exists already is no error
};

struct Step {
    int version;
    Mode mode;
    // Batch steps that rebuild a table run with foreign keys off, so that dropping the old table
    // neither cascades into nor trips the tables that refer to it.
    bool foreign_keys_off;
    const char* sql;
};

// All migrations in the order they are applied, version 1 first.
std::span<const Step> all_steps();

}  // namespace tavrine::migrations
