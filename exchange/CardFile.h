#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/Card.h"
#include "exchange/ContentLine.h"
#include "store/AddressRecord.h"

namespace exchange {

// A file that holds a single vCard, as a vdir keeps one per contact: its
// content lines with their original bytes, and the eight fields they give,
// as an import gives them: Other is the NOTE followed by one labelled line for
// each property without a field of its own.
struct CardFile {
    std::vector<ContentLine> lines;  // BEGIN:VCARD to END:VCARD
    store::AddressRecord fields;
    FieldSources sources;  // Other's points at the NOTE
    std::string uid;       // empty when the card has none
    // The labelled lines in Other, and the index of the line each came from.
    std::vector<std::string> extras;
    std::vector<std::size_t> extraSources;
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
// it by followName() (StructuredName.h), keeping the old N's shape. When Other
// changes, its lines are matched to the file's labelled lines: a line that is
// still there changes nothing; a labelled line whose label is still there
// with another value changes its property's value (when the property can
// take it as written; else the property goes and the line is taken as new);
// one that is gone removes its property; a new line with a known label
// (splitOther(), LabelledLines.h) adds its property; every other line is the
// NOTE. Every other line of the file is copied byte for byte.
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
