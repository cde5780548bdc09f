/*
 * Turns the free-text Other field back into vCard content lines. splitOther breaks it into lines
 * and hands each line of the form "label: value" to propertyLine. propertyLine looks the label up
 * in kKnown, or treats "Groups" on its own, and builds an escaped line. Every other line is kept
 * as the note. Labels must match exactly, case included, and the first table row with the label
 * wins.
 */
#include "exchange/LabelledLines.h"

#include <array>
#include <optional>

#include "exchange/ContentLine.h"
#include "exchange/ReadableDate.h"
#include "exchange/Text.h"

namespace exchange {

namespace {

// One row of the label table: the label as written in Other, the vCard property it gives, and the
// TYPE values added to that property.
struct Known {
    std::string_view label;
    std::string_view property;
    std::string_view types;  // upper case, comma-separated; empty for none
};

constexpr std::array<Known, 20> kKnown = {{
    {"Mobile", "TEL", "CELL"},
    {"Work mobile", "TEL", "WORK,CELL"},
    {"Home mobile", "TEL", "HOME,CELL"},
    {"Pager", "TEL", "PAGER"},
    {"Phone", "TEL", "VOICE"},
    {"Work phone", "TEL", "WORK,VOICE"},
    {"Home phone", "TEL", "HOME,VOICE"},
    {"Fax", "TEL", "FAX"},
    {"Work fax", "TEL", "WORK,FAX"},
    {"Home fax", "TEL", "HOME,FAX"},
    {"Email", "EMAIL", ""},
    {"Email (home)", "EMAIL", "HOME"},
    {"Email (work)", "EMAIL", "WORK"},
    {"Website", "URL", ""},
    {"Organization", "ORG", ""},
    {"Title", "TITLE", ""},
    {"Role", "ROLE", ""},
    {"Nickname", "NICKNAME", ""},
    {"Birthday", "BDAY", ""},
    {"Anniversary", "ANNIVERSARY", ""},
}};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The content line for one labelled line, or none when its label is not
// known or its value does not fit the property.
std::optional<std::string> propertyLine(std::string_view label, std::string_view value, bool v4) {
    // Groups become one CATEGORIES line, split at ", ": "Friends, Work" gives
    // "CATEGORIES:Friends,Work", each part escaped by appendEscaped before the next separating
    // comma is added.
    if (label == "Groups") {
        std::string line = "CATEGORIES:";
        std::size_t start = 0;
        for (bool first = true; start <= value.size(); first = false) {
            const std::size_t comma = std::min(value.find(", ", start), value.size());
            if (!first) line += ',';
            appendEscaped(line, value.substr(start, comma - start));
            start = comma + 2;
        }
        return line;
    }
    for (const Known& known : kKnown) {
        if (known.label != label) continue;
        std::string name(known.property);
        std::string escaped;
        // Dates must read as readableDate() writes them, so "15 January 1980" becomes
        // "1980-01-15". Text that is no such date makes the whole line stay in the note. vCard 3.0
        // has no ANNIVERSARY property, so it is written X-ANNIVERSARY there.
        if (name == "BDAY" || name == "ANNIVERSARY") {
            const std::optional<std::string> date = vcardDate(value);
            if (!date) return std::nullopt;
            if (name == "ANNIVERSARY" && !v4) name = "X-ANNIVERSARY";
            escaped = *date;
        } else {
            escaped = escapeText(value);
        }
        std::string line = name;
        if (!known.types.empty())
            line += ";TYPE=" + (v4 ? lower(known.types) : std::string(known.types));
        // In 3.0 every EMAIL also carries INTERNET, either appended to the type list or as the
        // only type: "Email (home)" gives "EMAIL;TYPE=HOME,INTERNET".
        if (name == "EMAIL" && !v4) line += known.types.empty() ? ";TYPE=INTERNET" : ",INTERNET";
        return line + ":" + escaped;
    }
    return std::nullopt;
}

}  // namespace

OtherParts splitOther(std::string_view other, bool v4) {
    OtherParts parts;
    std::vector<std::string_view> noteLines;
    std::size_t start = 0;
    while (start <= other.size()) {
        std::size_t end = other.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = other.size();
        const std::string_view line = other.substr(start, end - start);
        std::optional<std::string> property;
        // The label is the text before the first ": ". A line without one, with an unknown label
        // or with an unusable value goes to the note.
        if (const std::size_t colon = line.find(": "); colon != std::string_view::npos)
            property = propertyLine(line.substr(0, colon), line.substr(colon + 2), v4);
        if (property) {
            parts.lines.push_back(std::move(*property));
        } else {
            noteLines.push_back(line);
        }
        if (end == other.size()) break;
        // CR LF counts as one break, and a lone CR or LF counts as one too. Blank lines between
        // breaks survive as empty note lines.
        start = end + (other.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    if (parts.lines.empty()) {
        // Nothing taken out: the note is Other as it is, line breaks and all.
        parts.note = other;
        return parts;
    }
    // Once some line was taken out, the remaining lines are rejoined with CR LF, whatever breaks
    // they had before.
    for (std::size_t i = 0; i < noteLines.size(); ++i)
        parts.note += std::string(i ? "\r\n" : "") + std::string(noteLines[i]);
    return parts;
}

}  // namespace exchange
