/*
 * Supplies the content-line helpers of the vCard code: parameter and type lookup on a parsed line,
 * unescaping text to CR LF breaks, splitting structured values on unescaped semicolons, escaping
 * text and parameter values, assembling a line and folding it. Any text that is not valid UTF-8
 * passes through text::validUtf8 before it is escaped.
 */
#include "exchange/ContentLine.h"

namespace exchange {

// The first parameter with exactly this name wins; later duplicates are ignored, and nullptr means
// none.
const Parameter* ContentLine::parameter(std::string_view name) const {
    for (const Parameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Types come upper-cased, in the order forEachType gives them.
std::vector<std::string> ContentLine::types() const {
    std::vector<std::string> result;
    forEachType(*this, [&](std::string_view type) { result.push_back(text::upper(type)); });
    return result;
}

bool ContentLine::hasType(std::string_view upperCaseType) const {
    bool found = false;
    forEachType(*this, [&](std::string_view type) {
        found = found || text::equalsIgnoreCase(type, upperCaseType);
    });
    return found;
}

std::string unescapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    std::size_t pos = 0;
    while (pos < value.size()) {
        // When no special character is left, special is npos and substr takes the rest of the
        // value.
        const std::size_t special = text::findAny<'\\', '\r', '\n'>(value, pos);
        out.append(value.substr(pos, special - pos));
        if (special == std::string_view::npos) break;
        const char c = value[special];
        // A trailing backslash, or one directly before a raw line break, is kept as itself. For
        // example, "a\\,b" becomes "a,b" while "x\\" stays "x\\".
        const char next = special + 1 < value.size() ? value[special + 1] : '\0';
        pos = special + 1;
        if (c == '\\') {
            if (next == 'n' || next == 'N') {
                out += "\r\n";
                ++pos;
            } else if (special + 1 < value.size() && next != '\r' && next != '\n') {
                // "\\" "\," "\;" and any other escape that producers write
                // ("\:" in URLs) stand for the character itself.
                out += next;
                ++pos;
            } else {
                out += c;
            }
        } else {
            // A line break in the value itself (from quoted-printable).
            out += "\r\n";
            // CR LF counts as one break; a lone CR or LF also becomes CR LF, so "a\rb" gives
            // "a\r\nb".
            if (c == '\r' && next == '\n') ++pos;
        }
    }
    return out;
}

// A backslash skips the next character, so "\;" never splits. "a;;b" gives three parts with an
// empty middle, and an empty value gives one empty part.
std::vector<std::string> components(std::string_view value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == ';') {
            parts.push_back(unescapeText(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(unescapeText(value.substr(start)));
    return parts;
}

namespace {

void appendEscapedUtf8(std::string& out, std::string_view value) {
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
                // CR LF, a lone CR and a lone LF each become one "\n".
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

void appendParameterValue(std::string& out, std::string_view value) {
    // Values holding , ; or : are quoted. Caret escapes cover ^, the double quote and line breaks,
    // so a"b becomes a^'b. Other control characters except tab are dropped, DEL included.
    const bool quoted = text::findAny<',', ';', ':'>(value) != std::string_view::npos;
    if (quoted) out += '"';
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '^') {
            out += "^^";
        } else if (c == '"') {
            out += "^'";
        } else if (c == '\r' || c == '\n') {
            out += "^n";
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else if (c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) {
            out += c;
        }
    }
    if (quoted) out += '"';
}

}  // namespace

void appendEscaped(std::string& out, std::string_view value) {
    // Stray bytes become U+FFFD before escaping.
    if (text::isUtf8(value)) {
        appendEscapedUtf8(out, value);
    } else {
        appendEscapedUtf8(out, text::validUtf8(value));
    }
}

std::string escapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size() + value.size() / 8);
    appendEscaped(out, value);
    return out;
}

void appendParameter(std::string& out, const Parameter& parameter) {
    out += ';';
    out += parameter.name;
    for (std::size_t i = 0; i < parameter.values.size(); ++i) {
        out += i == 0 ? '=' : ',';
        // Every parameter value is made valid UTF-8 first, whatever its parameter.
        appendParameterValue(out, text::validUtf8(parameter.values[i]));
    }
}

std::string contentLine(std::string_view group, std::string_view name,
                        const std::vector<Parameter>& parameters, std::string_view escapedValue) {
    std::string line;
    if (!group.empty()) {
        line += group;
        line += '.';
    }
    line += name;
    // The value goes in as given, so callers must escape it first.
    for (const Parameter& parameter : parameters) appendParameter(line, parameter);
    line += ':';
    line += escapedValue;
    return line;
}

void appendFolded(std::string& out, std::string_view line) {
    constexpr std::size_t kOctets = 75;
    std::size_t pos = 0;
    // A first line holds 75 octets; each continuation holds 74 plus its leading space.
    std::size_t limit = kOctets;  // continuation lines spend one octet on the space
    while (line.size() - pos > limit) {
        std::size_t cut = pos + limit;
        // Never begin the next line inside a UTF-8 sequence (at most three
        // octets back; octets that are not UTF-8 are cut anywhere).
        for (std::size_t back = 0;
             back < 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++back)
            --cut;
        // A cut is moved back only to the start of a UTF-8 sequence. If three steps back still
        // land on continuation octets, the cut returns to the full limit. For example, with a
        // two-octet character at 74 and 75, the first line keeps 74 octets.
        if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) cut = pos + limit;
        out.append(line.substr(pos, cut - pos));
        out += "\r\n ";
        pos = cut;
        limit = kOctets - 1;
    }
    out.append(line.substr(pos));
    // Every line ends with CR LF, so an empty line gives "\r\n".
    out += "\r\n";
}

std::string foldLine(std::string_view line) {
    std::string out;
    out.reserve(line.size() + line.size() / 24 + 2);
    appendFolded(out, line);
    return out;
}

}  // namespace exchange
