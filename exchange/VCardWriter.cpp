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

void appendEscaped(std::string& out, std::string_view value) {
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
}

void appendFolded(std::string& out, std::string_view line) {
    constexpr std::size_t kOctets = 75;
    std::size_t pos = 0;
    std::size_t limit = kOctets;  // continuation lines spend one octet on the space
    while (line.size() - pos > limit) {
        std::size_t cut = pos + limit;
        // Never begin the next line inside a UTF-8 sequence (at most three
        // octets back; octets that are not UTF-8 are cut anywhere).
        for (std::size_t back = 0;
             back < 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++back)
            --cut;
        if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) cut = pos + limit;
        out.append(line.substr(pos, cut - pos));
        out += "\r\n ";
        pos = cut;
        limit = kOctets - 1;
    }
    out.append(line.substr(pos));
    out += "\r\n";
}

// Calls `emit` with each unfolded content line of the eight fields, built in
// `line`, whose memory is reused from line to line.
template <class Emit>
void eachFieldLine(const store::AddressRecord& fields, VCardVersion version, std::string& line,
                   Emit emit) {
    const bool v4 = version == VCardVersion::V4;
    const auto property = [&](std::string_view head, Field field, std::string_view tail = {}) {
        line.assign(head);
        appendEscaped(line, fields[field]);
        line.append(tail);
        emit(line);
    };
    property("FN:", Field::Name);
    // 3.0 requires N; the whole name as the family name keeps what readers show.
    if (!v4) property("N:", Field::Name, ";;;;");
    if (const std::string& address = fields[Field::Address]; !address.empty()) {
        if (v4) {
            line = "ADR;LABEL=" + quotedParameter(address) + ":;;";
            appendEscaped(line, address);
            line += ";;;;";
            emit(line);
        } else {
            property("ADR:;;", Field::Address, ";;;;");
            property("LABEL:", Field::Address);
        }
    }
    const auto optional = [&](std::string_view head, Field field) {
        if (!fields[field].empty()) property(head, field);
    };
    optional(v4 ? "TEL;TYPE=work,voice:" : "TEL;TYPE=WORK,VOICE:", Field::Work);
    optional(v4 ? "TEL;TYPE=home,voice:" : "TEL;TYPE=HOME,VOICE:", Field::Home);
    optional(v4 ? "TEL;TYPE=fax:" : "TEL;TYPE=FAX:", Field::Fax);
    optional(v4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:", Field::Email);
    optional("URL:", Field::Website);
    optional("NOTE:", Field::Other);
}

}  // namespace

std::string escapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size() + value.size() / 8);
    appendEscaped(out, value);
    return out;
}

std::string foldLine(std::string_view line) {
    std::string out;
    out.reserve(line.size() + line.size() / 24 + 2);
    appendFolded(out, line);
    return out;
}

std::vector<std::string> fieldLines(const store::AddressRecord& fields, VCardVersion version) {
    std::vector<std::string> lines;
    std::string line;
    eachFieldLine(fields, version, line, [&](const std::string& one) { lines.push_back(one); });
    return lines;
}

VCardWriter::VCardWriter(std::ostream& out, VCardVersion version) : out_(out), version_(version) {}

void VCardWriter::write(const Card& card) {
    buffer_ = "BEGIN:VCARD\r\n";
    buffer_ += version_ == VCardVersion::V4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
    eachFieldLine(card.fields, version_, line_,
                  [&](const std::string& line) { appendFolded(buffer_, line); });
    if (!card.uid.empty()) {
        line_ = "UID:";
        appendEscaped(line_, card.uid);
        appendFolded(buffer_, line_);
    }
    buffer_ += "END:VCARD\r\n";
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

}  // namespace exchange
