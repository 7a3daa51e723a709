#pragma once
// The application's own URI scheme: answers the web view's requests from the embedded pages.
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/app_context.h"
#include "platform/large_replies.h"

namespace tavrine::platform {

// Registers the scheme on `web_context` as secure and CORS-enabled. `app` must outlive the context.
void register_app_scheme(WebKitWebContext* web_context, const AppContext& app,
                         std::shared_ptr<LargeReplies> replies);

// True for URIs on the application's own origin ("tavrine://app" and anything below it).
bool is_app_origin_uri(const char* uri);

}  // namespace tavrine::platform
