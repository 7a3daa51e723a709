#pragma once
// Looking up and unpacking the pages compiled into the executable.
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "lib/result.h"
#include "platform/embedded_assets.h"

namespace tavrine::platform {

struct PageFile {
    std::string bytes;  // uncompressed content
    std::string content_type;
};

// The table compiled into this executable.
std::span<const assets::EmbeddedFile> embedded_files();
// The script digests that join script-src, in table order.
std::vector<std::string> embedded_script_digests();

// The table path a request path asks for: "/" is the entry page; a query or fragment is dropped.
std::string table_path_for(std::string_view request_path, std::string_view entry_page);

const assets::EmbeddedFile* find_file(std::span<const assets::EmbeddedFile> table, std::string_view path);

// Decompresses one entry; fails when the stored bytes do not unpack to exactly the recorded size.
Result<std::string> unpack(const assets::EmbeddedFile& file);

// Finds and unpacks; nullopt when the table has no such path.
std::optional<Result<PageFile>> read_page(std::span<const assets::EmbeddedFile> table, std::string_view path);

}  // namespace tavrine::platform
