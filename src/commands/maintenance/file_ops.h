#pragma once
// File steps shared by the backup, restore and update commands: whole copies that reach the disk
// before they are used, and the system's error texts.
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/file_descriptor.h"
#include "lib/result.h"

namespace tavrine {

// Copies the open file `from_fd` into a new file at `to`, created exclusively without following a link
// there (an existing entry is removed first), with mode `mode`, and flushed to the disk. On failure
// the partial copy is removed; the error is the system's text.
Status copy_fd_to_new_file(int from_fd, const std::filesystem::path& to, unsigned mode);

// The same, from a path (followed when it is a link).
Status copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to, unsigned mode);

// Copies the open file `from_fd` into a new file in `folder` named `prefix` + six random letters or
// digits + `suffix`, created as copy_fd_to_new_file creates its file but never over an existing entry:
// two writers, in this program or another copy of it, never share the name. Answers the new path.
Result<std::filesystem::path> copy_fd_to_unique_file(int from_fd, const std::filesystem::path& folder,
                                                     const std::string& prefix, const std::string& suffix,
                                                     unsigned mode);

// The same without content: an empty file that reserves a unique name for a writer that fills it later.
Result<std::filesystem::path> create_unique_empty_file(const std::filesystem::path& folder, const std::string& prefix,
                                                       const std::string& suffix, unsigned mode);

// Writes the bytes into a new file as copy_fd_to_new_file does.
Status write_new_file(const std::filesystem::path& to, std::string_view bytes, unsigned mode);

// Flushes a finished file (and later its folder) so that a rename publishes complete data.
Status sync_file(const std::filesystem::path& path);
void sync_folder(const std::filesystem::path& folder);

// Removes a file, a missing one included; the error is the system's text.
Status remove_file(const std::filesystem::path& path);

}  // namespace tavrine
