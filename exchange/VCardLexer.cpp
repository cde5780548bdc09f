#include "exchange/VCardLexer.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

#include "exchange/ReadError.h"
#include "exchange/Text.h"

namespace exchange {

const Parameter* ContentLine::parameter(std::string_view name) const {
    for (const Parameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<std::string> ContentLine::types() const {
    std::vector<std::string> result;
    for (const Parameter& p : parameters) {
        if (p.name != "TYPE") continue;
        // A quoted list (TYPE="work,voice") arrives as one value.
        for (const std::string& value : p.values) {
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                const auto one = text::trim(std::string_view(value).substr(start, comma - start));
                if (!one.empty()) result.push_back(text::upper(one));
                start = comma + 1;
            }
        }
    }
    return result;
}

bool ContentLine::hasType(std::string_view upperCaseType) const {
    for (const std::string& type : types())
        if (type == upperCaseType) return true;
    return false;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

std::string excerpt(std::string_view text) {
    constexpr std::size_t kLength = 40;
    std::string shown(text.substr(0, kLength));
    while (!shown.empty() && !text::isUtf8(shown) &&
           (static_cast<unsigned char>(shown.back()) & 0x80))
        shown.pop_back();
    return "\"" + text::asUtf8(shown) + (text.size() > kLength ? "...\"" : "\"");
}

// RFC 6868: ^n is a line break, ^' a double quote, ^^ a caret.
std::string decodeCaret(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '^' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\'' || next == '^') {
                out += next == '\'' ? '"' : '^';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Soft line breaks are already joined; "=XX" becomes the byte, a stray "="
// stays as written.
std::string decodeQuotedPrintable(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size()) {
            const int high = hexDigit(value[i + 1]);
            const int low = hexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

bool isUtf8Name(std::string_view charset) {
    const std::string name = text::upper(charset);
    return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII";
}

bool isWesternName(std::string_view charset) {
    const std::string name = text::upper(charset);
    return name == "ISO-8859-1" || name == "LATIN1" || name == "WINDOWS-1252" || name == "CP1252" ||
           name == "ISO8859-1";
}

// Converts `bytes` from `charset` to UTF-8; throws a plain string on failure.
std::string convert(std::string_view bytes, const std::string& charset, std::size_t line) {
    if (isUtf8Name(charset)) return text::asUtf8(bytes);
    if (isWesternName(charset)) return text::fromWindows1252(bytes);
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw ReadError(line, 0, "the character set " + charset + " is unknown");
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string in(bytes);
    std::string out(in.size() * 4 + 16, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        throw ReadError(line, 0, "the value is not valid " + charset + " text");
    out.resize(out.size() - outLeft);
    return out;
}

struct Parsed {
    std::size_t valueStart = 0;
    bool quotedPrintable = false;
};

// Splits "group.NAME;PARAM=a,"b";BARE:value" into `line`'s name and
// parameters and tells where the value begins.
Parsed parseHead(std::string_view text, ContentLine& line) {
    std::size_t pos = 0;
    while (pos < text.size() && (isNameChar(text[pos]) || text[pos] == '.')) ++pos;
    const std::string_view fullName = text.substr(0, pos);
    const std::size_t dot = fullName.rfind('.');
    const std::string_view name =
        dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
    if (name.empty() || pos == text.size() || (text[pos] != ';' && text[pos] != ':'))
        throw ReadError(line.lineNumber, 0,
                        excerpt(text) +
                            " is not a vCard property (NAME:value); the line may be "
                            "damaged or the file may not be a vCard file");
    line.group =
        dot == std::string_view::npos ? std::string() : std::string(fullName.substr(0, dot));
    line.name = text::upper(name);
    line.parameters.clear();
    Parsed parsed;
    while (pos < text.size() && text[pos] == ';') {
        ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != '=' && text[end] != ';' && text[end] != ':') ++end;
        const std::string paramName = text::upper(text::trim(text.substr(pos, end - pos)));
        pos = end;
        Parameter parameter;
        if (pos < text.size() && text[pos] == '=') {
            ++pos;
            while (true) {
                std::string value;
                if (pos < text.size() && text[pos] == '"') {
                    const std::size_t close = text.find('"', pos + 1);
                    if (close == std::string_view::npos)
                        throw ReadError(line.lineNumber, 0,
                                        "a quoted parameter of " + line.name + " is not closed");
                    value = text.substr(pos + 1, close - pos - 1);
                    pos = close + 1;
                } else {
                    std::size_t stop = pos;
                    while (stop < text.size() && text[stop] != ',' && text[stop] != ';' &&
                           text[stop] != ':')
                        ++stop;
                    value = text.substr(pos, stop - pos);
                    pos = stop;
                }
                parameter.values.push_back(text::asUtf8(decodeCaret(value)));
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                break;
            }
            parameter.name = paramName;
        } else {
            if (paramName.empty()) continue;
            // 2.1 names a type or an encoding without "TYPE=" or "ENCODING=".
            const bool encoding = paramName == "QUOTED-PRINTABLE" || paramName == "BASE64" ||
                                  paramName == "8BIT" || paramName == "7BIT";
            parameter.name = encoding ? "ENCODING" : "TYPE";
            parameter.values.push_back(paramName);
        }
        if (parameter.name == "ENCODING" && !parameter.values.empty() &&
            text::upper(parameter.values.front()) == "QUOTED-PRINTABLE")
            parsed.quotedPrintable = true;
        line.parameters.push_back(std::move(parameter));
    }
    if (pos >= text.size() || text[pos] != ':')
        throw ReadError(
            line.lineNumber, 0,
            "the property " + line.name +
                " has no colon between its name and its value; the line may be damaged");
    parsed.valueStart = pos + 1;
    return parsed;
}

}  // namespace

VCardLexer::VCardLexer(std::istream& in) : in_(in) {}

bool VCardLexer::peek() {
    if (havePending_) return true;
    std::streambuf* buffer = in_.rdbuf();
    pending_.clear();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
        in_.setstate(std::ios::eofbit);
        return false;
    }
    std::string_view ending;
    while (c != std::char_traits<char>::eof()) {
        if (c == '\n') {
            ending = "\n";
            break;
        }
        if (c == '\r') {
            if (buffer->sgetc() == '\n') {
                buffer->sbumpc();
                ending = "\r\n";
            } else {
                ending = "\r";
            }
            break;
        }
        pending_ += static_cast<char>(c);
        c = buffer->sbumpc();
    }
    if (atStart_) {
        atStart_ = false;
        if (std::string_view(pending_).starts_with(kByteOrderMark))
            pending_.erase(0, kByteOrderMark.size());
    }
    pendingRaw_ = pending_;
    pendingRaw_ += ending;
    havePending_ = true;
    return true;
}

void VCardLexer::take(std::string& text, std::string& raw) {
    text += pending_;
    raw += pendingRaw_;
    havePending_ = false;
    ++lineNumber_;
}

bool VCardLexer::next(ContentLine& line) {
    std::string text;
    std::string raw;
    do {
        if (!peek()) return false;
        text.clear();
        raw.clear();
        take(text, raw);
    } while (text::trim(text).empty());
    line.lineNumber = lineNumber_;

    // Folded lines continue with a space or a tab, which unfolding removes.
    while (peek() && !pending_.empty() && (pending_[0] == ' ' || pending_[0] == '\t')) {
        pending_.erase(0, 1);
        take(text, raw);
    }
    const Parsed parsed = parseHead(text, line);
    if (parsed.quotedPrintable) {
        // A quoted-printable value continues after a soft line break: "=" at
        // the end of the line.
        while (text.size() > parsed.valueStart && text.back() == '=' && peek() &&
               !text::trim(pending_).empty()) {
            text.pop_back();
            take(text, raw);
        }
    }
    const std::string_view value = std::string_view(text).substr(parsed.valueStart);
    std::string bytes = parsed.quotedPrintable ? decodeQuotedPrintable(value) : std::string(value);
    const Parameter* charset = line.parameter("CHARSET");
    if (charset && !charset->values.empty())
        line.value = convert(bytes, charset->values.front(), line.lineNumber);
    else
        line.value = text::asUtf8(bytes);
    line.raw = std::move(raw);
    return true;
}

std::string unescapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 'N') {
                out += "\r\n";
                ++i;
                continue;
            }
            if (next == '\\' || next == ',' || next == ';') {
                out += next;
                ++i;
                continue;
            }
        }
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
            continue;
        }
        if (c == '\n') {
            out += "\r\n";
            continue;
        }
        out += c;
    }
    return out;
}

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

}  // namespace exchange
