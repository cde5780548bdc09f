#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exchange/Card.h"

namespace exchange {

// Places a card's phone numbers in Work, Home and Fax, the same way for vCard
// and CSV: a number typed work, home or fax takes its field (the most
// preferred of its type, then the first); a number of another type (mobile,
// pager, untyped) fills Home if Home is still empty once the typed numbers
// have taken their fields, then Work; every number left over becomes an
// extra, "Label: number", in the order the numbers came.
class PhonePlacer {
public:
    enum class Kind { Work, Home, Fax, Other };

    // `preference`: lower is preferred (vCard PREF=1 before PREF=2 before
    // none). `source` is passed through to the FieldSources of the field the
    // number lands in.
    void add(Kind kind, int preference, std::string number, std::string label,
             std::optional<std::size_t> source = {});

    // Fills the fields of `card` and appends the extras; `sources`, when
    // given, records where each placed number came from.
    void place(Card& card, FieldSources* sources = nullptr) const;

private:
    struct Number {
        Kind kind;
        int preference;
        std::string number;
        std::string label;
        std::optional<std::size_t> source;
    };
    std::vector<Number> numbers_;
};

}  // namespace exchange
