#include "exchange/VCardWriter.h"

namespace exchange {

namespace {

using store::Field;

// A parameter value in double quotes with RFC 6868 escapes: a line break is
// ^n, a double quote ^', a caret ^^. A backslash is doubled, because readers
// following RFC 6350's own example read \n in LABEL as a line break.
std::string quotedParameter(std::string_view value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '^') {
            out += "^^";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "^'";
        } else if (c == '\r' || c == '\n') {
            out += "^n";
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string escapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size() + value.size() / 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
            case '\\':
            case ',':
            case ';':
                out += '\\';
                out += c;
                break;
            case '\r':
                if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string foldLine(std::string_view line) {
    constexpr std::size_t kOctets = 75;
    std::string out;
    out.reserve(line.size() + 3 * (line.size() / (kOctets - 1) + 1));
    std::size_t pos = 0;
    std::size_t limit = kOctets;  // continuation lines spend one octet on the space
    while (line.size() - pos > limit) {
        std::size_t cut = pos + limit;
        // Never begin the next line inside a UTF-8 sequence.
        while ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(pos, cut - pos));
        out += "\r\n ";
        pos = cut;
        limit = kOctets - 1;
    }
    out.append(line.substr(pos));
    out += "\r\n";
    return out;
}

std::vector<std::string> fieldLines(const store::AddressRecord& fields, VCardVersion version) {
    const bool v4 = version == VCardVersion::V4;
    std::vector<std::string> lines;
    lines.push_back("FN:" + escapeText(fields[Field::Name]));
    // 3.0 requires N; the whole name as the family name keeps what readers show.
    if (!v4) lines.push_back("N:" + escapeText(fields[Field::Name]) + ";;;;");
    if (const std::string& address = fields[Field::Address]; !address.empty()) {
        const std::string parts = ";;" + escapeText(address) + ";;;;";
        if (v4) {
            lines.push_back("ADR;LABEL=" + quotedParameter(address) + ":" + parts);
        } else {
            lines.push_back("ADR:" + parts);
            lines.push_back("LABEL:" + escapeText(address));
        }
    }
    const auto add = [&](Field field, std::string_view head) {
        if (!fields[field].empty()) lines.push_back(std::string(head) + escapeText(fields[field]));
    };
    add(Field::Work, v4 ? "TEL;TYPE=work,voice:" : "TEL;TYPE=WORK,VOICE:");
    add(Field::Home, v4 ? "TEL;TYPE=home,voice:" : "TEL;TYPE=HOME,VOICE:");
    add(Field::Fax, v4 ? "TEL;TYPE=fax:" : "TEL;TYPE=FAX:");
    add(Field::Email, v4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:");
    add(Field::Website, "URL:");
    add(Field::Other, "NOTE:");
    return lines;
}

VCardWriter::VCardWriter(std::ostream& out, VCardVersion version) : out_(out), version_(version) {}

void VCardWriter::write(const Card& card) {
    std::string text = "BEGIN:VCARD\r\n";
    text += version_ == VCardVersion::V4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
    for (const std::string& line : fieldLines(card.fields, version_)) text += foldLine(line);
    if (!card.uid.empty()) text += foldLine("UID:" + escapeText(card.uid));
    text += "END:VCARD\r\n";
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace exchange
