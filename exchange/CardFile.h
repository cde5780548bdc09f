#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/Card.h"
#include "exchange/ContentLine.h"
#include "store/AddressRecord.h"

namespace exchange {

// A file that holds a single vCard, as a vdir keeps one per contact: its
// content lines with their original bytes, and the eight fields they give. A
// property with no field of its own stays in the file only: `fields` holds
// what has a field (Other is the NOTE), never the extras that an import would
// append to Other.
struct CardFile {
    std::vector<ContentLine> lines;  // BEGIN:VCARD to END:VCARD
    store::AddressRecord fields;
    FieldSources sources;
    std::string uid;  // empty when the card has none
};

// Reads a file's bytes. Throws ReadError when they are not one readable
// vCard.
CardFile readCardFile(std::string_view bytes);

// The file's bytes with its fields set to `values`. Only the lines of fields
// whose value changes are rewritten, each where it stood: its group and
// parameters stay (a mobile number stays a mobile number), written again as
// the syntax requires, only its value is new. A TEL given as a URI
// (VALUE=uri) stays one when the new number can be written as a tel: URI
// ("+" and digits, with - . ( ) between them); otherwise it becomes a text
// value. A field that becomes empty loses its line; a field that was empty
// gets a new line before END:VCARD. When the Name changes, an N line follows
// it by followName() (StructuredName.h), keeping the old N's shape. Every
// other line is copied byte for byte.
std::string patchCardFile(const CardFile& file, const store::AddressRecord& values);

// The bytes of a new file for a card: vCard 3.0, which every CardDAV server
// and phone reads.
std::string newCardFile(std::string_view uid, const store::AddressRecord& values);

// Whether a file that gives `fileValue` holds `value` as the writers write
// it: the same text, or, for a value that is not valid UTF-8, the same with
// U+FFFD for its stray bytes (see text::validUtf8). Such a value is not
// changed by the file: the book keeps its bytes.
bool writtenAs(std::string_view value, std::string_view fileValue);

}  // namespace exchange
