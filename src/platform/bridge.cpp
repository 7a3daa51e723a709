#include "platform/bridge.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/app_context.h"
#include "platform/app_scheme.h"
#include "platform/embedded_assets.h"
#include "platform/large_replies.h"
#include "platform/main_thread.h"
#include "platform/permissions.h"
#include "platform/random_token.h"

namespace tavrine::platform {

namespace {

constexpr const char* kHandlerName = "tavrine";

using PageState = Bridge::PageState;

// A reply waiting for its answer; holds what is needed to finish it on the main thread.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::shared_ptr<PageState> state;
    std::uint64_t page;
};

PendingReply* hold(JSCValue* message, WebKitScriptMessageReply* reply, std::shared_ptr<PageState> state) {
    const std::uint64_t page = state->shown_page;
    return new PendingReply{webkit_script_message_reply_ref(reply),
                            static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message))),
                            std::move(state), page};
}

// A new page replaced the one that could fetch the kept replies, or its process ended.
void page_gone(PageState& state) {
    assert(on_main_thread());
    ++state.shown_page;
    state.replies.forget_kept();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer state) {
    if (event == WEBKIT_LOAD_COMMITTED) page_gone(**static_cast<std::shared_ptr<PageState>*>(state));
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer state) {
    page_gone(**static_cast<std::shared_ptr<PageState>*>(state));
}

// The handlers' share of the page state, released with the handler.
gpointer share(const std::shared_ptr<PageState>& state) { return new std::shared_ptr<PageState>(state); }
void unshare(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<PageState>*>(data); }

std::string json_text(std::string_view text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Main thread only: WebKit objects are touched here.
void finish_envelope(PendingReply* pending, const std::string& envelope) {
    assert(on_main_thread());
    // The answer travels to the page as one string that the page parses itself: handing over a parsed
    // object would make WebKit copy a 100,000-row list object by object between the processes.
    JSCValue* value = jsc_value_new_string(pending->context, envelope.c_str());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
}

void finish(PendingReply* pending, bool ok, std::string_view json, bool table = false) {
    finish_envelope(pending, reply_envelope(ok, json, table));
}

struct Delivery {
    PendingReply* pending;
    bool ok;
    OutgoingReply reply;  // an error's text is never large
};

gboolean deliver(gpointer data) {
    auto* d = static_cast<Delivery*>(data);
    // The path was decided on the command's thread (prepare_reply).
    PageState& state = *d->pending->state;
    if (!d->reply.large) finish(d->pending, d->ok, d->reply.json, d->reply.table);
    else if (d->pending->page == state.shown_page)
        finish_envelope(d->pending, state.replies.keep_as_stream(std::move(d->reply)));
    else finish(d->pending, false, json_text("The page that asked is gone"));  // its slot is given back
    delete d;
    return G_SOURCE_REMOVE;
}

// The rows of a long table, offered to the command a call runs (lib/reply.h): once its table is a large
// reply's length the page is answered with the stream at once, and the command's answer follows as the
// stream's last part. Used from the command's thread.
class CallRows final : public RowStream {
public:
    explicit CallRows(PendingReply* pending) : pending_(pending) {}

    bool open(std::string_view fields, std::string_view shared_fields) override {
        const std::shared_ptr<PageState> state = pending_->state;
        ReplySlot slot = state->replies.wait_for_slot();
        if (!slot) return false;
        auto parts = std::make_shared<StreamParts>();
        auto writer = std::make_unique<StreamWriter>(parts, [state, parts] {
            g_idle_add_full(G_PRIORITY_DEFAULT, packed, new Packed{state, parts}, nullptr);
        });
        if (!writer->ready()) return false;
        writer_ = std::move(writer);
        g_idle_add_full(G_PRIORITY_DEFAULT, opened,
                        new Opened{std::exchange(pending_, nullptr), std::move(slot), std::move(parts),
                                   std::string(fields), std::string(shared_fields)},
                        nullptr);
        return true;
    }

    void add(RowPart part) override { writer_->add(std::move(part)); }

    // The command answered. True when the answer went as the stream's last part: the page was answered
    // when the stream opened.
    bool answer(bool ok, const PrewrittenJson& reply) {
        if (!writer_) return false;
        if (ok && reply.layout.streamed)
            writer_->end("{\"end\":" + reply.text + (reply.layout.table ? ",\"table\":true}" : ",\"table\":false}"));
        else if (ok) writer_->end("{\"error\":" + json_text("The answer could not be read") + "}");
        else writer_->end("{\"error\":" + reply.text + "}");  // an error text as JSON
        return true;
    }

    PendingReply* pending() const { return pending_; }

private:
    struct Opened {
        PendingReply* pending;
        ReplySlot slot;
        std::shared_ptr<StreamParts> parts;
        std::string fields;
        std::string shared_fields;
    };
    struct Packed {
        std::shared_ptr<PageState> state;
        std::shared_ptr<StreamParts> parts;
    };

    static gboolean opened(gpointer data) {
        std::unique_ptr<Opened> o(static_cast<Opened*>(data));
        PageState& state = *o->pending->state;
        if (o->pending->page == state.shown_page) {
            finish_envelope(o->pending, state.replies.keep_stream(std::move(o->parts), std::move(o->slot),
                                                                  o->fields, o->shared_fields));
        } else {
            {
                std::lock_guard lock(o->parts->mutex);
                o->parts->gone = true;
            }
            finish(o->pending, false, json_text("The page that asked is gone"));  // its slot is given back
        }
        return G_SOURCE_REMOVE;
    }

    static gboolean packed(gpointer data) {
        std::unique_ptr<Packed> p(static_cast<Packed*>(data));
        p->state->replies.stream_packed(*p->parts);
        return G_SOURCE_REMOVE;
    }

    PendingReply* pending_;  // until the page is answered
    std::unique_ptr<StreamWriter> writer_;
};

// Item `index` of the message array as exact text; nullopt when it is no string.
std::optional<std::string> exact_string_at(JSCValue* array, unsigned index) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, index);
    std::optional<std::string> out;
    if (item != nullptr && jsc_value_is_string(item)) out = exact_page_string(item);
    if (item != nullptr) g_object_unref(item);
    return out;
}

// Item `index` of the message array, converted as it stands; nullopt when it is no string. Only for the
// argument text, which the bridge script made with JSON.stringify (no NUL, no lone surrogate), and
// which may be long.
std::optional<std::string> string_at(JSCValue* array, unsigned index) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, index);
    std::optional<std::string> out;
    if (item != nullptr && jsc_value_is_string(item)) {
        char* text = jsc_value_to_string(item);
        out = text;
        g_free(text);
    }
    if (item != nullptr) g_object_unref(item);
    return out;
}

}  // namespace

std::string exact_page_string(JSCValue* value) {
    // jsc_value_to_string ends the text at a NUL, and at a lone surrogate (it has no UTF-8 form), so
    // "get_accounts\u0000zzz" would arrive as "get_accounts". The JSON form escapes both.
    char* json = jsc_value_to_json(value, 0);
    if (json == nullptr) return {};
    // The reader mends each escaped lone surrogate to U+FFFD.
    Result<Json> parsed = parse_arguments(json);
    g_free(json);
    return parsed && parsed->is_string() ? parsed->get<std::string>() : std::string();
}

std::string reply_envelope(bool ok, std::string_view json, bool table) {
    std::string out = !ok     ? "{\"ok\":false,\"error\":"
                      : table ? "{\"ok\":true,\"table\":true,\"value\":"
                              : "{\"ok\":true,\"value\":";
    out.reserve(out.size() + json.size() + 1);
    out += json;
    out += '}';
    return out;
}

std::string bridge_script(std::string_view secret) {
    // Built from frontend/src/bridge; its settings are written there as "@NAME@".
    std::string script = assets::kBridgeScript;
    const auto put = [&script](std::string_view key, std::string_view value) {
        for (auto at = script.find(key); at != std::string::npos; at = script.find(key, at + value.size()))
            script.replace(at, key.size(), value);
    };
    put("@SCHEME@", kAppScheme);
    put("@HOST@", kAppHost);
    put("@HANDLER@", kHandlerName);
    put("@SECRET@", secret);
    put("@REPLIES@", kLargeReplyPath);
    return script;
}

Bridge::Bridge(CommandSink commands, OperationRunner operations)
    : commands_(std::move(commands)),
      operations_(std::move(operations)),
      secret_(random_hex(32)),
      page_(std::make_shared<PageState>()) {}

// The window is gone: a command waiting for a slot for its large reply stops waiting.
Bridge::~Bridge() { page_->replies.close_slots(); }

void Bridge::attach(WebKitUserContentManager* manager, WebKitWebView* view) {
    view_ = view;
    // The handlers keep no pointer to the bridge, only a share of the page state: the view may outlive it.
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), share(page_), unshare, GConnectFlags{});
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), share(page_),
                          unshare, GConnectFlags{});
    const std::string source = bridge_script(secret_);
    const std::string pattern = std::string(kAppOrigin) + "/*";
    const gchar* allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
    g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                     G_CALLBACK(on_message), this);
}

Result<Json> run_framework_operation(const Bridge::OperationRunner& run, const std::string& name,
                                     const std::string& args_json) {
    if (args_json.size() > kMaxArgumentBytes) return Error{too_large_arguments(name, args_json.size())};
    Result<Json> args = parse_arguments(args_json);
    if (!args) return Error{"invalid args for `" + name + "`: " + args.error()};
    // As in the dispatcher: nothing thrown inside an operation may end the program.
    try {
        return run(name, *args);
    } catch (const std::exception& e) {
        return Error{e.what()};
    } catch (...) {
        return Error{"unexpected failure"};
    }
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
    static_cast<Bridge*>(self)->handle(message, reply);
    return TRUE;
}

void Bridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    assert(on_main_thread());
    PendingReply* pending = hold(message, reply, page_);
    const bool is_array = jsc_value_is_array(message);
    const std::optional<std::string> secret = is_array ? exact_string_at(message, 0) : std::nullopt;
    const std::optional<std::string> name = is_array ? exact_string_at(message, 1) : std::nullopt;
    std::optional<std::string> args = is_array ? string_at(message, 2) : std::nullopt;
    if (!secret || !name || !args || *secret != secret_ || !is_app_origin_uri(webkit_web_view_get_uri(view_))) {
        finish(pending, false, json_text("Calls are accepted only from the application's own page"));
        return;
    }

    if (is_framework_operation(*name)) {
        const Result<Json> result = run_framework_operation(operations_, *name, *args);
        if (result) finish(pending, true, result->dump(-1, ' ', false, Json::error_handler_t::replace));
        else finish(pending, false, json_text(result.error()));
        return;
    }

    // Commands answer from their own threads; the answer is handed to the main loop before WebKit sees it.
    // An idle source rather than g_main_context_invoke: invoke runs the function on the calling thread
    // whenever no thread owns the loop (as while it shuts down), and WebKit must never be touched there.
    auto rows = std::make_shared<CallRows>(pending);
    commands_(
        *name, std::move(*args),
        [rows](bool ok, PrewrittenJson reply) {
            if (rows->answer(ok, reply)) return;
            PendingReply* pending = rows->pending();
            // Its path and cuts are chosen here, on the command's thread, so that the main loop only hands it over.
            OutgoingReply outgoing =
                ok ? pending->state->replies.prepare(std::move(reply)) : OutgoingReply{std::move(reply.text)};
            auto* delivery = new Delivery{pending, ok, std::move(outgoing)};
            g_idle_add_full(G_PRIORITY_DEFAULT, deliver, delivery, nullptr);
        },
        rows);
}

}  // namespace tavrine::platform
