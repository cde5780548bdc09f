#include "exchange/CardFile.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "exchange/ReadError.h"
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
    file.fields = card.fields;
    file.uid = card.uid;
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
    // The file keeps Other whole as its NOTE: a sync reads only NOTE back
    // into Other.
    VCardWriter(out, VCardVersion::V3, Other::AsNote).write(card);
    return std::move(out).str();
}

bool writtenAs(std::string_view value, std::string_view fileValue) {
    return value == fileValue || (!text::isUtf8(value) && text::validUtf8(value) == fileValue);
}

}  // namespace exchange
