#include "app/dispatcher.h"

#include <optional>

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
Result<PrewrittenJson> run_guarded(const CommandEntry& entry, const CommandContext& ctx, const Json& args) {
    try {
        return entry.handler(ctx, args);
    } catch (const std::exception& e) {
        return Error{e.what()};
    } catch (...) {
        return Error{"unexpected failure"};
    }
}

}  // namespace

Result<PrewrittenJson> Dispatcher::call(const std::string& name, const Json& args) const {
    const CommandEntry* entry = table_.find(name);
    if (entry == nullptr) return Error{not_found(name)};
    return run_guarded(*entry, ctx_, args);
}

void Dispatcher::dispatch(std::string name, std::string args_json, ReplyFn reply, std::shared_ptr<RowStream> rows) {
    const CommandEntry* entry = table_.find(name);
    if (entry == nullptr) {
        reply(false, PrewrittenJson{Json(not_found(name)).dump()});
        return;
    }
    // Refused here, before the text is read on a command thread.
    if (args_json.size() > kMaxArgumentBytes) {
        reply(false, PrewrittenJson{Json(too_large_arguments(name, args_json.size())).dump()});
        return;
    }
    auto job = [this, entry, name, args_json = std::move(args_json), reply = std::move(reply), rows = std::move(rows)] {
        // Only the keys the command reads are built; arguments the reader cannot take at all (1e400,
        // nesting too deep, text that is no JSON) are refused wherever they stand.
        std::optional<DuplicateKey> duplicate;
        Result<Json> args =
            parse_arguments(args_json, &entry->arg_keys, entry->refuses_duplicate_keys ? &duplicate : nullptr);
        Result<PrewrittenJson> result =
            !args       ? Error{"invalid args for command `" + name + "`: " + args.error()}
            : duplicate ? Result<PrewrittenJson>(Error{detail::invalid_args(duplicate->argument, name,
                                                                          "duplicate field `" + duplicate->key + "`")})
                        : [&] {
                              const OfferRowStream offer(rows.get());
                              return run_guarded(*entry, ctx_, *args);
                          }();
        if (result) reply(true, std::move(result).value());
        else reply(false, PrewrittenJson{Json(result.error()).dump(-1, ' ', false, Json::error_handler_t::replace)});
    };
    if (entry->mode == CommandMode::Sync) serial_.post(std::move(job));
    else pool_.post(std::move(job));
}

}  // namespace tavrine
