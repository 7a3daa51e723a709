#pragma once
// Routes one call from the page to its command. Commands never run on the window's thread:
// synchronous ones run one after the other on a serial command thread, in arrival order;
// asynchronous ones run as tasks on a small worker pool. Both meet only at the AppState lock.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.h"
#include "lib/reply.h"

namespace tavrine {

class WorkQueue {
public:
    explicit WorkQueue(unsigned threads);
    ~WorkQueue();
    void post(std::function<void()> job);

private:
    void work();
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class Dispatcher {
public:
    explicit Dispatcher(const CommandTable& table);

    // The context is set once the start-up hook has registered AppState, before the first call.
    void set_context(CommandContext ctx) { ctx_ = ctx; }

    // Accepts a call; `reply` is invoked exactly once, on a command thread. `rows` (when given) is offered
    // to the command for its run, and outlives it.
    void dispatch(std::string name, std::string args_json, ReplyFn reply, std::shared_ptr<RowStream> rows = nullptr);

    // Work of the program's own (no reply), on the worker pool.
    void run_in_background(std::function<void()> job) { pool_.post(std::move(job)); }

    // Runs a command on the calling thread (tests, and the serial thread itself).
    Result<PrewrittenJson> call(const std::string& name, const Json& args) const;

    static std::string not_found(const std::string& name) { return "Command " + name + " not found"; }

private:
    const CommandTable& table_;
    CommandContext ctx_;
    WorkQueue serial_{1};
    WorkQueue pool_{4};
};

}  // namespace tavrine
