#pragma once
// Which addresses a removal of history rows takes: the adult words' matcher (LikeMatcher), or
// the addresses of a site being forgotten. The removal reads each table once and asks this for
// every address it reads, several at a time.

#include <cstddef>
#include <string_view>

namespace sweepora {

class AddressMatcher {
public:
    virtual ~AddressMatcher() = default;
    // address: a column's text as SQLite hands it out, read up to its first NUL; null (an SQL
    // NULL) never matches.
    [[nodiscard]] virtual bool matches(const char* address) const = 0;
    [[nodiscard]] virtual bool matches(std::string_view address) const = 0;
    // results[i]: whether addresses[i] matches.
    virtual void matchEach(const std::string_view* addresses, std::size_t count, bool* results) const
    {
        for (std::size_t i = 0; i < count; ++i)
            results[i] = matches(addresses[i]);
    }
    // True when no address can match.
    [[nodiscard]] virtual bool empty() const = 0;
};

} // namespace sweepora
