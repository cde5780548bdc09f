#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "store/ExistingBook.h"

namespace book {

// One e-mail address of a card that a query found, with the card's name and
// telephone number (Work, or Home when Work is empty). Each is one line:
// tabs and line breaks become spaces, and spaces at either end go.
struct FoundAddress {
    std::string_view email;
    std::string_view name;
    std::string_view phone;
};

// A mail program's address query on one book.
class AddressQuery {
public:
    // Opens the book `file`. Throws store::StoreError.
    explicit AddressQuery(const std::filesystem::path& file);

    // The book's path, as opened.
    const std::string& book() const { return book_.path(); }

    // Gives `each` every e-mail address of every card whose Name or Email
    // holds `text` (ignoring case and accents), in book order. Returns how
    // many it gave. Throws store::StoreError.
    std::size_t find(std::string_view text,
                     const std::function<void(const FoundAddress&)>& each) const;

private:
    store::ExistingBook book_;
};

// `value` on one line: tabs and line breaks become spaces, and spaces at
// either end go.
std::string oneLine(std::string_view value);

}  // namespace book
