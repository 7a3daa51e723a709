#pragma once
// The default rows: the single settings row, and usable lists for a database whose lists are empty.
#include "db/database.h"

namespace tavrine {

// Creates the settings row (id 1, "INR", "dark") when missing and fills the default categories, tags,
// exchange rates and payment methods into those of the four tables that are empty right now.
// Opens no transaction of its own: inside a caller's transaction every row belongs to it.
// Only the settings row can fail it ("Failed to seed app_settings: ..."); a failing list row is skipped.
Status seed_defaults(Db& db);

}  // namespace tavrine
