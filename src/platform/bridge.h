#pragma once
// The IPC bridge: `window.__TAVRINE_IPC__.invoke(cmd, args)` in the page, a script message handler
// with reply on this side. The user script goes into the main frame of the application's own origin
// only, and carries a secret that other frames cannot read, so calls from anywhere else are refused.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/json.h"
#include "lib/reply.h"
#include "lib/result.h"
#include "platform/large_replies.h"

namespace tavrine::platform {

// The JSON text the bridge script receives: {"ok":true,"value":...} or {"ok":false,"error":"..."}, with
// "table":true when the value is a table whose records the page's bridge makes again. `json` is a JSON
// value (the result, or the error text as a JSON string).
std::string reply_envelope(bool ok, std::string_view json, bool table = false);

// The exact text of a string value from the page: a NUL stays in it, and each lone surrogate (which
// has no UTF-8 form) becomes U+FFFD, so the text is never cut short.
std::string exact_page_string(JSCValue* value);

// The user script's source for the given secret: the bridge's script of the pages' source
// (frontend/src/bridge) with its settings filled in.
std::string bridge_script(std::string_view secret);

class Bridge {
public:
    // A program command: runs elsewhere; `reply` may be called from any thread. `rows` is offered to the
    // command for its run (lib/reply.h).
    using CommandSink =
        std::function<void(std::string name, std::string args_json, ReplyFn reply, std::shared_ptr<RowStream> rows)>;
    // A framework operation: runs on the main thread, answers at once.
    using OperationRunner = std::function<Result<Json>(const std::string& name, const Json& args)>;

    Bridge(CommandSink commands, OperationRunner operations);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Installs the script and the handler. `view` is the one web view whose page may call.
    void attach(WebKitUserContentManager* manager, WebKitWebView* view);

    // The page's large replies, for the scheme that serves them.
    std::shared_ptr<LargeReplies> large_replies() const { return {page_, &page_->replies}; }

    // What the bridge holds for the page shown in the view. Answers on their way and the view's signal
    // handlers share it, since they may come after the bridge is gone (the view can outlive it).
    struct PageState {
        // Counts the pages shown in the view (main thread only): a large reply is kept only while the
        // page that asked for it is the one shown, since no other page can fetch it.
        std::uint64_t shown_page = 0;
        LargeReplies replies;
    };

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);

    CommandSink commands_;
    OperationRunner operations_;
    std::string secret_;
    WebKitWebView* view_ = nullptr;
    std::shared_ptr<PageState> page_;
};

// Reads the argument text of a framework operation and runs it. Text the reader cannot take and
// anything the operation throws come back as error texts, never as the end of the program.
Result<Json> run_framework_operation(const Bridge::OperationRunner& run, const std::string& name,
                                     const std::string& args_json);

}  // namespace tavrine::platform
