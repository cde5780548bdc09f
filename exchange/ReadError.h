#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace exchange {

// A vCard or CSV file that cannot be read: where (line, and card for vCard
// files) and what is wrong. what() reads "line 12 (card 3): <reason>"; the
// caller adds the file's name and what the user can do.
class ReadError : public std::runtime_error {
public:
    // card 0: the error is not inside a card (CSV files, text between cards).
    ReadError(std::size_t line, std::size_t card, std::string reason);

    std::size_t line() const { return line_; }
    std::size_t card() const { return card_; }
    const std::string& reason() const { return reason_; }

private:
    std::size_t line_;
    std::size_t card_;
    std::string reason_;
};

}  // namespace exchange
