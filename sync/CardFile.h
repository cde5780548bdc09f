#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/VCardLexer.h"
#include "exchange/VCardReader.h"
#include "store/AddressRecord.h"

namespace cardsync {

// One file of a vdir: a single vCard, its content lines with their original
// bytes, and the eight fields they give. A property with no field of its own
// stays in the file only: `fields` holds what has a field (Other is the NOTE),
// never the extras that an import would append to Other.
struct CardFile {
    std::vector<exchange::ContentLine> lines;  // BEGIN:VCARD to END:VCARD
    store::AddressRecord fields;
    exchange::FieldSources sources;
    std::string uid;  // empty when the card has none
};

// Reads a file's bytes. Throws exchange::ReadError when they are not one
// readable vCard.
CardFile readCardFile(std::string_view bytes);

// The file's bytes with its fields set to `values`. Only the lines of fields
// whose value changes are rewritten, each where it stood: its group and
// parameters stay (a mobile number stays a mobile number), only its value is
// new. A field that becomes empty loses its line; a field that was empty gets
// a new line before END:VCARD. Every other line is copied byte for byte.
std::string patchCardFile(const CardFile& file, const store::AddressRecord& values);

// The bytes of a new file for a card of the book: vCard 3.0, which every
// CardDAV server and phone reads.
std::string newCardFile(std::string_view uid, const store::AddressRecord& values);

}  // namespace cardsync
