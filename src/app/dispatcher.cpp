#include "app/dispatcher.h"

#include <optional>
#include <set>

namespace tavrine {

WorkQueue::WorkQueue(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void WorkQueue::work() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

Dispatcher::Dispatcher(const CommandTable& table) : table_(table) {}

namespace {
// A command reports failures as texts; anything thrown past it (out of memory, a library error)
// still becomes a text instead of taking the process down.
Result<std::string> run_guarded(const CommandEntry& entry, const CommandContext& ctx, const Json& args) {
    try {
        return entry.handler(ctx, args);
    } catch (const std::exception& e) {
        return Error{e.what()};
    } catch (...) {
        return Error{"unexpected failure"};
    }
}

// Parses the arguments of a command that refuses duplicate keys. The reader keeps only the last of two
// equal keys, so they are looked for while the text is read; a duplicate inside an argument's record
// answers the refusal naming that argument and the key.
Result<Json> parse_refusing_duplicate_keys(const std::string& args_json, const std::string& name,
                                           std::optional<std::string>& refusal) {
    std::vector<std::set<std::string>> scopes;  // the keys seen in each open object or array
    std::string argument;
    Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start: scopes.emplace_back(); break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end: scopes.pop_back(); break;
            case Json::parse_event_t::key: {
                const std::string key = parsed.get<std::string>();
                if (scopes.size() == 1) argument = key;
                else if (!scopes.back().insert(key).second && !refusal)
                    refusal = detail::invalid_args(argument, name, "duplicate field `" + key + "`");
                break;
            }
            default: break;
        }
        return true;
    };
    return parse_arguments(args_json, watch);
}

}  // namespace

Result<std::string> Dispatcher::call(const std::string& name, const Json& args) const {
    const CommandEntry* entry = table_.find(name);
    if (entry == nullptr) return Error{not_found(name)};
    return run_guarded(*entry, ctx_, args);
}

void Dispatcher::dispatch(std::string name, std::string args_json, ReplyFn reply) {
    const CommandEntry* entry = table_.find(name);
    if (entry == nullptr) {
        reply(false, Json(not_found(name)).dump());
        return;
    }
    auto job = [this, entry, name, args_json = std::move(args_json), reply = std::move(reply)] {
        // Arguments the reader cannot take at all (a lone surrogate escape, 1e400, nesting too deep).
        std::optional<std::string> refusal;
        Result<Json> args = entry->refuses_duplicate_keys ? parse_refusing_duplicate_keys(args_json, name, refusal)
                                                          : parse_arguments(args_json);
        Result<std::string> result = !args     ? Error{"invalid args for command `" + name + "`: " + args.error()}
                                     : refusal ? Result<std::string>(Error{*refusal})
                                               : run_guarded(*entry, ctx_, *args);
        if (result) reply(true, std::move(result).value());
        else reply(false, Json(result.error()).dump(-1, ' ', false, Json::error_handler_t::replace));
    };
    if (entry->mode == CommandMode::Sync) serial_.post(std::move(job));
    else pool_.post(std::move(job));
}

}  // namespace tavrine
