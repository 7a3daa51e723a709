#pragma once
// A small streaming JSON writer: results of 100,000 rows go straight into text, no tree first.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrine {

class JsonWriter {
public:
    JsonWriter() = default;
    // Writes into `room` (its contents dropped, its reserved capacity kept).
    explicit JsonWriter(std::string room) : out_(std::move(room)) { out_.clear(); }

    void null();
    void boolean(bool v);
    void integer(std::int64_t v);
    void number(double v);  // shortest text that reads back to the same double; NaN and infinities as null
    void string(std::string_view s);  // invalid UTF-8 is replaced by U+FFFD
    void raw(std::string_view json);  // an already serialised value

    void begin_object();
    void key(std::string_view k);
    void end_object();
    void begin_array();
    void next();  // before each array element
    void end_array();

    std::string take() { return std::move(out_); }
    const std::string& text() const { return out_; }

private:
    std::string out_;
    std::vector<bool> first_;  // one entry per open container: nothing written in it yet
};

}  // namespace tavrine
