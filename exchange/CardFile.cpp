#include "exchange/CardFile.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "exchange/LabelledLines.h"
#include "exchange/ReadError.h"
#include "exchange/ReadableDate.h"
#include "exchange/StructuredName.h"
#include "exchange/Text.h"
#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"

namespace exchange {
namespace {

using store::Field;

VCardVersion versionOf(const std::vector<ContentLine>& lines) {
    for (const auto& line : lines) {
        if (line.name == "VERSION")
            return line.value == "4.0" ? VCardVersion::V4 : VCardVersion::V3;
    }
    return VCardVersion::V3;
}

std::string_view propertyName(std::string_view line) {
    return line.substr(0, line.find_first_of(";:"));
}

// The writer's content lines for one field alone, without the FN (and N)
// that it writes for every card, unless the field is the Name.
std::vector<std::string> linesOfField(Field field, std::string_view value, VCardVersion version) {
    store::AddressRecord only;
    only[field] = std::string(value);
    std::vector<std::string> lines;
    for (auto& line : fieldLines(only, version)) {
        const auto name = propertyName(line);
        if (field != Field::Name && (name == "FN" || name == "N")) continue;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The parameters a rewritten line keeps: all but the encoding and charset of
// its old value, as the new value is plain UTF-8.
std::vector<Parameter> keptParameters(const ContentLine& line) {
    std::vector<Parameter> kept;
    for (const auto& parameter : line.parameters) {
        if (parameter.name != "ENCODING" && parameter.name != "CHARSET") kept.push_back(parameter);
    }
    return kept;
}

// The line with its group, name and kept parameters, and a new value.
std::string rewritten(const ContentLine& line, std::string_view escapedValue) {
    return contentLine(line.group, line.name, keptParameters(line), escapedValue);
}

// A global number that a tel: URI can hold as it is (RFC 3966): "+", then
// digits with visual separators.
bool fitsTelUri(std::string_view number) {
    return number.size() > 1 && number.front() == '+' &&
           number.find_first_of("0123456789") != std::string_view::npos &&
           number.find_first_not_of("0123456789-.()", 1) == std::string_view::npos;
}

bool isUriValue(const Parameter& parameter) {
    return parameter.name == "VALUE" && parameter.values.size() == 1 &&
           text::equalsIgnoreCase(parameter.values.front(), "uri");
}

// A TEL keeps VALUE=uri with a tel: URI when the number fits one, and is
// otherwise a text value, the default of every version.
std::string rewrittenTel(const ContentLine& line, const std::string& number) {
    auto parameters = keptParameters(line);
    const auto uri = std::find_if(parameters.begin(), parameters.end(), isUriValue);
    if (uri == parameters.end()) return rewritten(line, escapeText(number));
    if (fitsTelUri(number)) return contentLine(line.group, line.name, parameters, "tel:" + number);
    parameters.erase(uri);
    return contentLine(line.group, line.name, parameters, escapeText(number));
}

std::string withGroup(const std::string& group, const std::string& line) {
    return group.empty() ? line : group + "." + line;
}

// What becomes of each old line, and the new lines before END:VCARD.
struct Edits {
    std::vector<std::optional<std::string>> replacement;  // folded text, when replaced
    std::vector<bool> dropped;
    std::string appended;

    explicit Edits(std::size_t count) : replacement(count), dropped(count, false) {}
    void replace(std::size_t index, const std::vector<std::string>& lines) {
        std::string folded;
        for (const auto& line : lines) folded += foldLine(line);
        replacement[index] = std::move(folded);
    }
};

std::optional<std::size_t> findLine(const std::vector<ContentLine>& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].name == name) return i;
    }
    return std::nullopt;
}

// LABEL properties that belong to the ADR at `adr`: same group, same types.
void dropLabelsOf(const std::vector<ContentLine>& lines, std::size_t adr, Edits& edits) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].name == "LABEL" && lines[i].group == lines[adr].group &&
            lines[i].types() == lines[adr].types()) {
            edits.dropped[i] = true;
        }
    }
}

void editName(const CardFile& file, const std::string& value, VCardVersion version, Edits& edits) {
    const auto& lines = file.lines;
    const auto fn = findLine(lines, "FN");
    const auto n = findLine(lines, "N");
    const std::string text = escapeText(value);
    if (fn) {
        edits.replace(*fn, {rewritten(lines[*fn], text)});
    } else if (n) {
        // The Name came from N: FN goes beside it from now on.
        edits.appended += foldLine("FN:" + text);
    } else {
        for (const auto& line : linesOfField(Field::Name, value, version)) {
            edits.appended += foldLine(line);
        }
    }
    // N follows the Name, so that a phone showing N shows the new name, and
    // keeps its shape where it can.
    if (n) {
        const NameParts old = namePartsOf(components(lines[*n].value));
        edits.replace(*n, {rewritten(lines[*n], nValue(followName(value, &old)))});
    }
}

void editAddress(const CardFile& file, const std::string& value, VCardVersion version,
                 Edits& edits) {
    const auto source = file.sources[store::index(Field::Address)];
    const auto newLines = linesOfField(Field::Address, value, version);
    if (!source) {
        for (const auto& line : newLines) edits.appended += foldLine(line);
        return;
    }
    const auto& old = file.lines[*source];
    if (old.name == "ADR") dropLabelsOf(file.lines, *source, edits);
    if (value.empty()) {
        edits.dropped[*source] = true;
        return;
    }
    std::vector<std::string> grouped;
    for (const auto& line : newLines) grouped.push_back(withGroup(old.group, line));
    edits.replace(*source, grouped);
    edits.dropped[*source] = false;
}

// Work, Home, Fax, Email, Website, Other: one property each, edited in place.
void editSimple(const CardFile& file, Field field, const std::string& value, VCardVersion version,
                Edits& edits) {
    const auto source = file.sources[store::index(field)];
    if (!source) {
        for (const auto& line : linesOfField(field, value, version)) {
            edits.appended += foldLine(line);
        }
    } else if (value.empty()) {
        edits.dropped[*source] = true;
    } else if (file.lines[*source].name == "TEL") {
        edits.replace(*source, {rewrittenTel(file.lines[*source], value)});
    } else {
        edits.replace(*source, {rewritten(file.lines[*source], escapeText(value))});
    }
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        if (end == text.size()) break;
        start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return lines;
}

// The line `line` with the value a labelled line now gives it, or none when
// the property cannot take that text as it is written.
std::optional<std::string> withNewValue(const ContentLine& line, std::string_view oldValue,
                                        const std::string& value) {
    const std::string_view name = line.name;
    if (name == "TEL") return rewrittenTel(line, value);
    if (name == "BDAY" || name == "ANNIVERSARY" || name == "X-ANNIVERSARY" || name == "X-ABDATE") {
        const auto date = vcardDate(value);
        if (!date) return std::nullopt;
        return rewritten(line, *date);
    }
    if (name == "CATEGORIES") {
        std::string list;
        for (std::size_t start = 0; start <= value.size();) {
            const std::size_t comma = std::min(value.find(", ", start), value.size());
            if (start > 0) list += ',';
            appendEscaped(list, std::string_view(value).substr(start, comma - start));
            start = comma + 2;
        }
        return rewritten(line, list);
    }
    // Plain text: the labelled line showed the value as it is.
    if (name == "ORG" || oldValue == unescapeText(line.value))
        return rewritten(line, escapeText(value));
    return std::nullopt;
}

void editOther(const CardFile& file, const std::string& value, VCardVersion version, Edits& edits) {
    const auto wanted = linesOf(value);
    std::vector<bool> used(wanted.size(), false);
    std::vector<bool> kept(file.extras.size(), false);
    const bool tracked = file.extraSources.size() == file.extras.size();
    // Lines still there change nothing.
    for (std::size_t e = 0; e < file.extras.size(); ++e) {
        for (std::size_t j = 0; j < wanted.size() && !kept[e]; ++j) {
            if (!used[j] && wanted[j] == file.extras[e]) used[j] = kept[e] = true;
        }
    }
    // A label still there with another value changes its property; a label
    // gone removes it.
    for (std::size_t e = 0; e < file.extras.size() && tracked; ++e) {
        if (kept[e]) continue;
        const std::size_t source = file.extraSources[e];
        const std::string& extra = file.extras[e];
        const std::size_t colon = extra.find(": ");
        const std::string_view label = std::string_view(extra).substr(0, colon + 2);
        for (std::size_t j = 0; j < wanted.size() && !kept[e]; ++j) {
            if (used[j] || !wanted[j].starts_with(label)) continue;
            const auto line = withNewValue(file.lines[source], extra.substr(colon + 2),
                                           std::string(wanted[j].substr(label.size())));
            if (line) {
                edits.replace(source, {*line});
                used[j] = kept[e] = true;
            }
        }
        if (!kept[e]) edits.dropped[source] = true;
    }
    // New lines with a known label add their property; the rest is the note.
    std::string rest;
    bool first = true;
    for (std::size_t j = 0; j < wanted.size(); ++j) {
        if (used[j]) continue;
        rest += (first ? "" : "\r\n") + std::string(wanted[j]);
        first = false;
    }
    const OtherParts parts = splitOther(rest, version == VCardVersion::V4);
    for (const auto& line : parts.lines) edits.appended += foldLine(line);
    const auto note = file.sources[store::index(Field::Other)];
    if (parts.note.empty()) {
        if (note) edits.dropped[*note] = true;
    } else if (note) {
        edits.replace(*note, {rewritten(file.lines[*note], escapeText(parts.note))});
    } else {
        edits.appended += foldLine("NOTE:" + escapeText(parts.note));
    }
}

}  // namespace

CardFile readCardFile(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    VCardReader reader(in);
    CardFile file;
    if (!reader.nextLines(file.lines)) throw ReadError(0, 0, "the file holds no vCard");
    std::vector<ContentLine> more;
    if (reader.nextLines(more)) {
        throw ReadError(more.front().lineNumber, 2,
                        "the file holds more than one vCard; a vdir keeps one per file");
    }
    const auto card = mapCard(file.lines, &file.sources);
    file.fields = card.recordWithExtras();
    file.uid = card.uid;
    file.extras = card.extras;
    file.extraSources = card.extraSources;
    return file;
}

std::string patchCardFile(const CardFile& file, const store::AddressRecord& values) {
    const auto version = versionOf(file.lines);
    Edits edits(file.lines.size());
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        const auto& value = values.values[i];
        if (writtenAs(value, file.fields.values[i])) continue;
        if (field == Field::Name) {
            editName(file, value, version, edits);
        } else if (field == Field::Other) {
            editOther(file, value, version, edits);
        } else if (field == Field::Address) {
            editAddress(file, value, version, edits);
        } else {
            editSimple(file, field, value, version, edits);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const auto& line = file.lines[i];
        if (line.name == "END") out += edits.appended;
        if (edits.dropped[i]) continue;
        out += edits.replacement[i] ? *edits.replacement[i] : line.raw;
    }
    return out;
}

std::string newCardFile(std::string_view uid, const store::AddressRecord& values) {
    Card card;
    card.fields = values;
    card.uid = std::string(uid);
    std::ostringstream out;
    VCardWriter(out, VCardVersion::V3).write(card);
    return std::move(out).str();
}

bool writtenAs(std::string_view value, std::string_view fileValue) {
    return value == fileValue || (!text::isUtf8(value) && text::validUtf8(value) == fileValue);
}

}  // namespace exchange
