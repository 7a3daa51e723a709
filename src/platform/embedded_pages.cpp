/*
 * Serves pages from the compiled-in table: table_path_for() turns a request into a table path, and
 * read_page() looks that up and unpacks the entry. A missing path and a damaged entry stay
 * distinct results.
 */
#include "platform/embedded_pages.h"

#include <brotli/decode.h>

namespace tavrine::platform {

std::span<const assets::EmbeddedFile> embedded_files() { return {assets::kFiles, assets::kFileCount}; }

std::vector<std::string> embedded_script_digests() {
    return {assets::kScriptDigests, assets::kScriptDigests + assets::kScriptDigestCount};
}

std::string table_path_for(std::string_view request_path, std::string_view entry_page) {
    // The cut comes before the empty check, so "/a.js?v=1" becomes "/a.js" and "?v=1" alone
    // becomes the entry page.
    if (auto cut = request_path.find_first_of("?#"); cut != std::string_view::npos)
        request_path = request_path.substr(0, cut);
    if (request_path.empty() || request_path == "/") return std::string(entry_page);
    if (request_path.front() != '/') return "/" + std::string(request_path);
    return std::string(request_path);
}

const assets::EmbeddedFile* find_file(std::span<const assets::EmbeddedFile> table, std::string_view path) {
    for (const auto& file : table)
        if (file.path != nullptr && path == file.path) return &file;
    return nullptr;
}

Result<std::string> unpack(const assets::EmbeddedFile& file) {
    std::string out(file.size, '\0');
    // Goes in as the room available and comes back as the bytes written, so a stream that is too
    // long fails and one that is too short is caught by the comparison.
    std::size_t decoded = file.size;
    // An empty file still has a (tiny) Brotli stream; the decoder wants a valid output pointer.
    char scratch = 0;
    auto* target = reinterpret_cast<std::uint8_t*>(file.size > 0 ? out.data() : &scratch);
    const auto status = BrotliDecoderDecompress(file.stored_size, file.data, &decoded, target);
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size)
        return Error{std::string("embedded file ") + file.path + " is damaged"};
    return out;
}

std::optional<Result<PageFile>> read_page(std::span<const assets::EmbeddedFile> table, std::string_view path) {
    const auto* file = find_file(table, path);
    if (file == nullptr) return std::nullopt;
    auto bytes = unpack(*file);
    // An engaged optional holding an error: the path exists, but its contents do not unpack.
    if (!bytes) return Result<PageFile>(bytes.take_error());
    return Result<PageFile>(PageFile{std::move(bytes).value(), file->content_type});
}

}  // namespace tavrine::platform
