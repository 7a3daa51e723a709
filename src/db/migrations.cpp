#include "db/migrations.h"

namespace tavrine {

// Placeholder until the schema lands.
Status run_migrations(Db&) { return {}; }

}  // namespace tavrine
