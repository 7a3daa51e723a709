#pragma once
// The check of framework operations that the page asks for. The page reaches them through the same
// bridge as the program's commands, under reserved names "<module>:<operation>" (a command name never
// holds a colon). Only operations of the permitted table pass, and the opener only within its scope.
#include <string>
#include <string_view>

#include "lib/json.h"
#include "lib/result.h"

namespace tavrine::platform {

bool is_framework_operation(std::string_view name);

// Whether `text` matches `pattern`, where '*' stands for any run of characters.
bool matches_scope_pattern(std::string_view pattern, std::string_view text);

// Whether the opener may open `url` (the configured scope).
bool opener_allows(std::string_view url);

// Allowed, or the refusal text the page receives.
Status check_operation(std::string_view name, const Json& args);

}  // namespace tavrine::platform
