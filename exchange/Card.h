#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/AddressRecord.h"

namespace exchange {

// One contact as read from or written to a vCard or CSV file.
//
// `fields` holds only what has a field of its own (Other is the card's note).
// Values with no field of their own (a third number, a second e-mail, ORG,
// BDAY, a CSV column we have no field for, ...) are kept apart in `extras`,
// one readable line each ("Mobile: +44 20 7946 0000"), so that an import can
// append them to Other while a sync can leave them in the file alone.
// Line breaks inside every value are CR LF, the book's own form.
struct Card {
    store::AddressRecord fields;
    std::vector<std::string> extras;
    std::string uid;              // the vCard's UID; empty when it has none
    int binaryValuesLeftOut = 0;  // PHOTO, LOGO, SOUND, KEY and other binary values
    // Values whose declared charset they broke: their stray octets became
    // U+FFFD.
    int damagedValues = 0;
    // For a card read from a vCard: the index of the content line each extra
    // came from, in the order of `extras`.
    std::vector<std::size_t> extraSources{};

    // `fields` with the extras appended to Other, one per line (CR LF),
    // after the note if there is one: what an import stores.
    store::AddressRecord recordWithExtras() const;
    // Makes `fields` what recordWithExtras() gives, in place, and empties
    // `extras` and `extraSources`.
    void mergeExtras();
};

// For each of the eight fields, the index (in the card's content lines) of
// the property its value came from; empty when the field stayed empty. Name
// points at FN (or N when the card has no FN), Address at ADR (or LABEL when
// the card has no ADR).
using FieldSources = std::array<std::optional<std::size_t>, store::kFieldCount>;

}  // namespace exchange
