/*
 * Answers the web view's requests for the application's own scheme from memory. A request first
 * passes the origin check, then is tried as a part of a large reply, ready or still being written,
 * and last as an embedded page. Each of these paths ends in answer_bytes, which builds the
 * response and its headers and finishes the request.
 */
#include "platform/app_scheme.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/embedded_pages.h"
#include "platform/large_replies.h"

namespace tavrine::platform {

bool is_app_origin_uri(const char* uri) {
    if (uri == nullptr) return false;
    const std::size_t n = std::strlen(kAppOrigin);
    return std::strncmp(uri, kAppOrigin, n) == 0 && (uri[n] == '\0' || uri[n] == '/' || uri[n] == '?' || uri[n] == '#');
}

namespace {

// Hands `bytes` to the web view as the response (the response holds its own reference).
void answer_bytes(WebKitURISchemeRequest* request, const AppContext& app, unsigned status, GBytes* bytes,
                  const std::string& content_type) {
    // The caller's reference to bytes is used up by this function: the stream takes its own, and
    // the last line drops the caller's.
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Module scripts and lazy imports are CORS requests even on the page's own origin.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
    // A prefix test, so that "text/html; charset=utf-8" gets the policy too.
    if (content_type.rfind("text/html", 0) == 0)
        soup_message_headers_append(headers, "Content-Security-Policy", app.content_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers

    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void answer(WebKitURISchemeRequest* request, const AppContext& app, unsigned status, std::string body,
            const std::string& content_type) {
    // The text moves to the heap because the web view may read it after this call returns; the
    // free function deletes it with the last reference to the bytes.
    auto* heap = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(heap->data(), heap->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
    answer_bytes(request, app, status, bytes, content_type);
}

// A part of a kept reply, served from the reply's own text without a copy.
void answer_part(WebKitURISchemeRequest* request, const AppContext& app, ReplyPart part) {
    // The view is taken from the heap copy, which keeps the reply's text alive until the web view
    // has finished reading.
    auto* heap = new ReplyPart(std::move(part));
    GBytes* bytes = g_bytes_new_with_free_func(heap->view().data(), heap->size,
                                               [](gpointer p) { delete static_cast<ReplyPart*>(p); }, heap);
    answer_bytes(request, app, 200, bytes, "application/json");
}

// What the scheme serves from: the embedded pages and the page's large replies.
struct Served {
    // Not owned: the context must outlive the scheme's registration and any held request.
    const AppContext* app;
    std::shared_ptr<LargeReplies> replies;
};

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& served = *static_cast<const Served*>(data);
    const AppContext& app = *served.app;
    if (!is_app_origin_uri(webkit_uri_scheme_request_get_uri(request))) {
        answer(request, app, 404, "Not found", "text/plain; charset=utf-8");
        return;
    }
    const char* requested = webkit_uri_scheme_request_get_path(request);
    if (auto part = served.replies->take(requested ? requested : "")) {
        answer_part(request, app, std::move(*part));
        return;
    }
    // A part of rows still being written: answered once it is, on the main thread.
    g_object_ref(request);
    // The callback can run after on_request has returned, so it captures the context pointer by
    // value and relies on the reference taken above. An empty part means there is nothing to serve
    // and becomes a 404.
    const bool held = served.replies->hold(requested ? requested : "", [request, app = served.app](std::optional<ReplyPart> part) {
        if (part) answer_part(request, *app, std::move(*part));
        else answer(request, *app, 404, "Not found", "text/plain; charset=utf-8");
        g_object_unref(request);
    });
    // Once held, the request and its extra reference belong to the callback. Otherwise that
    // reference is given back here and the request goes on as a page.
    if (held) return;
    g_object_unref(request);
    const std::string path = table_path_for(requested, app.window->page);
    // Three outcomes: no value means no such page (404), a value holding an error means the page
    // could not be read (500), and the rest is served.
    auto page = read_page(app.pages, path);
    if (!page) {
        answer(request, app, 404, "Not found", "text/plain; charset=utf-8");
    } else if (!*page) {
        answer(request, app, 500, page->error(), "text/plain; charset=utf-8");
    } else {
        answer(request, app, 200, std::move((*page)->bytes), (*page)->content_type);
    }
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const AppContext& app,
                         std::shared_ptr<LargeReplies> replies) {
    // Owned by the registration: WebKit calls the destroy function below when it drops the
    // handler, which also releases this share of replies.
    auto* served = new Served{&app, std::move(replies)};
    webkit_web_context_register_uri_scheme(web_context, kAppScheme, on_request, served,
                                           [](gpointer data) { delete static_cast<Served*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Secure keeps WebKit from treating these pages as insecure content; CORS-enabled lets
    // requests made in CORS mode, such as module scripts, reach the scheme at all.
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace tavrine::platform
