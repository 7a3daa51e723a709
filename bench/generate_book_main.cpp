// Writes a generated book into a new database file:  tavrine_generate_book OUT.db [TRANSACTIONS]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "book_generator.h"
#include "db/connection.h"

namespace {

// Checks the whole command line before touching the disk, then creates the database with
// init_database and fills it with generate_book. Options are looked for first, then the number of
// arguments, the output path and the count, so a bad count leaves no new file behind. The exit
// code is 2 for a wrong call, 1 when creating or filling the database fails, and 0 otherwise.
void print_usage(std::FILE* to, const char* program) {
    std::fprintf(to,
                 "usage: %s OUT.db [TRANSACTIONS]\n"
                 "Writes a generated book into the new file OUT.db (it must not exist yet), with TRANSACTIONS\n"
                 "transactions (a whole number; 100000 when not given).\n"
                 "  -h, --help  print this text and exit\n",
                 program);
}

// A whole number of 0 or more, written in digits alone.
bool read_count(const std::string& text, long long& out) {
    // strtoll by itself would accept leading spaces and a sign, so anything but digits is turned
    // away first.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like an error. 9223372036854775808 is one too large and is refused this way.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // Looks at all arguments, so "OUT.db --help" prints the help. A count such as -5 also ends
    // here, as an unknown option.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_usage(stdout, argv[0]);
            return 0;
        }
        // Never a file name: an option this program does not know.
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "unknown option: %s\n", arg.c_str());
            print_usage(stderr, argv[0]);
            return 2;
        }
    }
    if (argc < 2 || argc > 3) {
        print_usage(stderr, argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    if (std::filesystem::exists(out)) {
        std::fprintf(stderr, "%s exists already; choose a new file\n", out.c_str());
        return 2;
    }
    tavrine::bench::BookSize size;
    if (argc == 3) {
        long long count = 0;
        if (!read_count(argv[2], count)) {
            std::fprintf(stderr, "TRANSACTIONS must be a whole number, not \"%s\"\n", argv[2]);
            return 2;
        }
        size.transactions = count;
    }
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
