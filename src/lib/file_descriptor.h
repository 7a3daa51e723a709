#pragma once
// A file descriptor that closes itself, and the writes and error texts every file writer shares.
#include <string>
#include <string_view>

#include "lib/result.h"

namespace tavrine {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Closes now, answering what close answered: a delayed write failure shows here.
    int close();

private:
    int fd_;
};

// The system's text for an errno value.
std::string system_error_text(int err);

// Writes every byte, going on after interrupted and partial writes; the system's text on failure.
Status write_all(int fd, std::string_view bytes);

}  // namespace tavrine
