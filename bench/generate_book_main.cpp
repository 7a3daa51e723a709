// Writes a generated book into a new database file:  tavrine_generate_book OUT.db [TRANSACTIONS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "book_generator.h"
#include "db/connection.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.db [TRANSACTIONS]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    if (std::filesystem::exists(out)) {
        std::fprintf(stderr, "%s exists already; choose a new file\n", out.c_str());
        return 2;
    }
    tavrine::bench::BookSize size;
    if (argc == 3) size.transactions = std::strtoll(argv[2], nullptr, 10);
    auto db = tavrine::init_database(out.string());
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return 1;
    }
    if (auto s = tavrine::bench::generate_book(**db, size); !s) {
        std::fprintf(stderr, "generation failed: %s\n", s.error().c_str());
        return 1;
    }
    std::printf("%s: %lld transactions\n", out.c_str(), static_cast<long long>(size.transactions));
    return 0;
}
