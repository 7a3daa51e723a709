#pragma once
// The framework operations the page can reach through the bridge, grouped as extensions. Every call is
// checked against the permitted table first (platform/permissions.h); handlers run on the main thread.
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"
#include "platform/app_context.h"

namespace tavrine::platform {

// What a handler may look at: the window and the fixed context.
struct OperationScope {
    GtkWindow* window = nullptr;
    const AppContext* app = nullptr;
};

using OperationHandler = std::function<Result<Json>(const Json& args, const OperationScope& scope)>;

struct FrameworkExtension {
    std::string module;
    // Operation name (without the module) and its handler. A registered name is not a permitted one.
    std::vector<std::pair<std::string, OperationHandler>> operations;
};

// Opening URLs with the desktop's default application (within the opener's scope).
FrameworkExtension opener_extension();
// Desktop notifications: registered, but nothing of it is permitted to the page.
FrameworkExtension notification_extension();
// Application information and window queries, always present.
std::vector<FrameworkExtension> core_extensions();

class OperationRegistry {
public:
    void add(FrameworkExtension extension);
    // Checks the permission, then runs the handler.
    Result<Json> run(const std::string& name, const Json& args, const OperationScope& scope) const;

private:
    std::map<std::string, OperationHandler> handlers_;
};

}  // namespace tavrine::platform
