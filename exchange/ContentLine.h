#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/Text.h"

// The syntax of a vCard content line, both ways: its parts as read, the TYPE
// values, text values escaped and unescaped, parameter values quoted, and
// lines folded. VCardLexer reads content lines; the writer and the patcher
// write them with what is here.
namespace exchange {

// One parameter of a content line. `name` is upper case. Values are split at
// commas outside double quotes, unquoted, with RFC 6868 escapes (^n ^' ^^)
// decoded; their case is kept. A bare 2.1 parameter (";WORK;VOICE") is a TYPE
// value, except the bare encodings (QUOTED-PRINTABLE, BASE64, 8BIT, 7BIT),
// which are ENCODING values.
struct Parameter {
    std::string name;
    std::vector<std::string> values;
};

// One content line of a vCard stream, unfolded.
struct ContentLine {
    std::string group;  // "item1" for "item1.TEL", as written; empty when none
    std::string name;   // upper case: "TEL", "X-ABLABEL"
    std::vector<Parameter> parameters;
    // The value in UTF-8: quoted-printable and CHARSET already decoded, text
    // escapes (\n \, \; \\) still in place; see unescapeText and components.
    std::string value;
    // The line's original bytes, folds, soft line breaks and line end
    // included, so that a writer can copy a property it does not change.
    std::string raw;
    std::size_t lineNumber = 0;  // 1-based number of its first physical line
    // The value named a charset and held octets that are no characters of
    // it; each became U+FFFD in `value`.
    bool damaged = false;

    // The parameter named `name` (upper case), or nullptr.
    const Parameter* parameter(std::string_view name) const;
    // Every TYPE value, upper case (see forEachType).
    std::vector<std::string> types() const;
    bool hasType(std::string_view upperCaseType) const;
};

// Calls `visit` with every TYPE value of `line`, trimmed, its case as
// written: from TYPE=a,b, from TYPE=a;TYPE=b, from a quoted list
// (TYPE="work,voice", which arrives as one value) and from bare 2.1
// parameters.
template <class Visit>
void forEachType(const ContentLine& line, Visit visit) {
    for (const Parameter& parameter : line.parameters) {
        if (std::string_view(parameter.name) != "TYPE") continue;
        for (const std::string_view value : parameter.values) {
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                const std::string_view one = text::trim(value.substr(start, comma - start));
                if (!one.empty()) visit(one);
                start = comma + 1;
            }
        }
    }
}

// Text unescaping: "\n" and "\N" become CR LF; a backslash before any other
// character ("\\" "\," "\;", and "\:" as some producers write in URLs)
// stands for that character; a backslash at the very end stays; a line break
// in the value (from quoted-printable) becomes CR LF.
std::string unescapeText(std::string_view value);

// The components of a structured value (N, ADR, ORG) split at semicolons that
// are not escaped, each unescaped as by unescapeText.
std::vector<std::string> components(std::string_view value);

// Escapes a value as vCard text: backslash, comma, semicolon, line break (CR
// LF, or a lone CR or LF, becomes "\n"). A value that is not valid UTF-8 is
// written with U+FFFD for each byte that is not part of a valid sequence
// (see text::validUtf8).
void appendEscaped(std::string& out, std::string_view value);
std::string escapeText(std::string_view value);

// Appends ";NAME=v1,v2". Each value is written as RFC 6868 and vCard 3.0 and
// 4.0 allow: a caret is ^^, a double quote ^', a line break ^n; other control
// characters are left out; a value holding ',' ';' or ':' is put in double
// quotes. Bytes that are not UTF-8 become U+FFFD.
void appendParameter(std::string& out, const Parameter& parameter);

// The unfolded text of a content line: "group.NAME;PARAM=value:" followed by
// `escapedValue` as it is.
std::string contentLine(std::string_view group, std::string_view name,
                        const std::vector<Parameter>& parameters, std::string_view escapedValue);

// One content line folded at 75 octets (a fold never splits a UTF-8
// sequence), each physical line ending in CR LF.
void appendFolded(std::string& out, std::string_view line);
std::string foldLine(std::string_view line);

}  // namespace exchange
