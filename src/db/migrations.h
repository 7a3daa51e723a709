#pragma once
// The numbered schema migrations, applied in order and each recorded with the transaction that applies it;
// they finish with the default rows.
#include "db/database.h"

namespace tavrine {

Status run_migrations(Db& db);

}  // namespace tavrine
