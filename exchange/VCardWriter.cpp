#include "exchange/VCardWriter.h"

#include "exchange/ContentLine.h"
#include "exchange/LabelledLines.h"
#include "exchange/StructuredName.h"

namespace exchange {

namespace {

using store::Field;

// Calls `emit` with each unfolded content line of the eight fields, built in
// `line`, whose memory is reused from line to line.
template <class Emit>
void eachFieldLine(const store::AddressRecord& fields, VCardVersion version, Other other,
                   std::string& line, Emit emit) {
    const bool v4 = version == VCardVersion::V4;
    const auto property = [&](std::string_view head, Field field, std::string_view tail = {}) {
        line.assign(head);
        appendEscaped(line, fields[field]);
        line.append(tail);
        emit(line);
    };
    property("FN:", Field::Name);
    // 3.0 requires N: the Name's last word as the family name (StructuredName.h).
    if (!v4) {
        line = "N:" + nValue(followName(fields[Field::Name], nullptr));
        emit(line);
    }
    if (const std::string& address = fields[Field::Address]; !address.empty()) {
        if (v4) {
            // The label is text whose backslashes escape, as in RFC 6350's
            // own example: a backslash of the address is doubled.
            std::string label;
            for (const char c : address) {
                if (c == '\\') label += c;
                label += c;
            }
            line = "ADR";
            appendParameter(line, {"LABEL", {label}});
            line += ":;;";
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
    if (other == Other::AsNote) {
        optional("NOTE:", Field::Other);
        return;
    }
    // Other's labelled lines go back to their properties; the rest is the
    // note.
    const OtherParts parts = splitOther(fields[Field::Other], v4);
    for (const std::string& property : parts.lines) {
        line = property;
        emit(line);
    }
    if (!parts.note.empty()) {
        line = "NOTE:";
        appendEscaped(line, parts.note);
        emit(line);
    }
}

}  // namespace

std::vector<std::string> fieldLines(const store::AddressRecord& fields, VCardVersion version) {
    std::vector<std::string> lines;
    std::string line;
    eachFieldLine(fields, version, Other::AsNote, line,
                  [&](const std::string& one) { lines.push_back(one); });
    return lines;
}

VCardWriter::VCardWriter(std::ostream& out, VCardVersion version, Other other)
    : out_(out), version_(version), other_(other) {}

void VCardWriter::write(const Card& card) {
    buffer_ = "BEGIN:VCARD\r\n";
    buffer_ += version_ == VCardVersion::V4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
    eachFieldLine(card.fields, version_, other_, line_,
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
