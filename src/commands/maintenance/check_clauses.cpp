#include "commands/maintenance/check_clauses.h"

#include <algorithm>
#include <cctype>

namespace tavrine {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || (c & 0x80); }

// Steps over SQL text one token at a time: quoted parts and comments whole.
class SqlScanner {
public:
    explicit SqlScanner(const std::string& sql) : sql_(sql) {}
    bool done() const { return at_ >= sql_.size(); }
    std::size_t at() const { return at_; }
    char peek() const { return sql_[at_]; }

    // The end of the quoted part or comment that starts here, or `at` when none starts here.
    std::size_t end_of_quoted_or_comment(std::size_t at) const {
        const char c = sql_[at];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            for (std::size_t i = at + 1; i < sql_.size(); ++i) {
                if (sql_[i] != close) continue;
                if (close != ']' && i + 1 < sql_.size() && sql_[i + 1] == close) {
                    ++i;  // a doubled quote stands for itself
                    continue;
                }
                return i + 1;
            }
            return sql_.size();
        }
        if (sql_.compare(at, 2, "--") == 0) {
            const std::size_t end = sql_.find('\n', at);
            return end == std::string::npos ? sql_.size() : end + 1;
        }
        if (sql_.compare(at, 2, "/*") == 0) {
            const std::size_t end = sql_.find("*/", at + 2);
            return end == std::string::npos ? sql_.size() : end + 2;
        }
        return at;
    }

    // Moves past white space and comments.
    void skip_blank() {
        while (!done()) {
            if (is_space(peek())) {
                ++at_;
                continue;
            }
            const std::size_t end = end_of_quoted_or_comment(at_);
            if (end == at_ || (peek() != '-' && peek() != '/')) return;
            at_ = end;
        }
    }

    // The word that starts here (empty when none), moving past it; or past one quoted part or symbol.
    std::string next_word() {
        if (is_word(peek())) {
            const std::size_t start = at_;
            while (!done() && is_word(peek())) ++at_;
            return sql_.substr(start, at_ - start);
        }
        const std::size_t end = end_of_quoted_or_comment(at_);
        at_ = end > at_ ? end : at_ + 1;
        return {};
    }

    // The parenthesised text that starts here, moving past it; white space outside quotes made one space.
    std::string balanced_parentheses() {
        std::string out;
        int depth = 0;
        while (!done()) {
            const char c = peek();
            if (is_space(c)) {
                if (!out.empty() && out.back() != ' ') out += ' ';
                ++at_;
                continue;
            }
            const std::size_t end = end_of_quoted_or_comment(at_);
            if (end > at_) {
                if (c != '-' && c != '/') out.append(sql_, at_, end - at_);
                else if (!out.empty() && out.back() != ' ') out += ' ';  // a comment separates like a space
                at_ = end;
                continue;
            }
            out += c;
            ++at_;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) break;
        }
        return out;
    }

private:
    const std::string& sql_;
    std::size_t at_ = 0;
};

bool is_check(const std::string& word) {
    if (word.size() != 5) return false;
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "CHECK";
}

}  // namespace

std::vector<std::string> check_clauses(const std::string& create_table_sql) {
    std::vector<std::string> clauses;
    SqlScanner scanner(create_table_sql);
    while (true) {
        scanner.skip_blank();
        if (scanner.done()) break;
        if (!is_check(scanner.next_word())) continue;
        scanner.skip_blank();
        if (!scanner.done() && scanner.peek() == '(') clauses.push_back(scanner.balanced_parentheses());
    }
    std::sort(clauses.begin(), clauses.end());
    return clauses;
}

}  // namespace tavrine
