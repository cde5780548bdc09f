/*
 * Reads vCards one at a time and maps each card's content lines to a Card. readLines() collects
 * the lines from BEGIN:VCARD to END:VCARD through VCardLexer, with limits on line count and size,
 * and replaces a 2.1 agent's embedded card with that agent's name. CardMapper::map() makes two
 * passes. The first records group labels and country codes, which lines are binary, and the
 * preferred line of each property that fills a field; the second sends every line to a field, to
 * the phones, to a labelled extra, or leaves it out. When a FieldSources is given, it records
 * which line index filled each field.
 */
#include "exchange/VCardReader.h"

#include <array>
#include <charconv>
#include <map>
#include <string_view>

#include "exchange/CardLimits.h"
#include "exchange/Phones.h"
#include "exchange/PostalAddress.h"
#include "exchange/ReadError.h"
#include "exchange/ReadableDate.h"
#include "exchange/Text.h"

namespace exchange {

namespace {

using store::Field;

// Properties about the card itself rather than the contact's text.
constexpr std::array<std::string_view, 14> kNotContactText = {
    "BEGIN",   "END",     "VERSION",    "PRODID",       "REV",         "KIND",  "X-ABLABEL",
    "X-ABUID", "X-ABADR", "X-ABSHOWAS", "CLIENTPIDMAP", "SORT-STRING", "CLASS", "NAME"};

// Binary by nature; also any value given as base64.
constexpr std::array<std::string_view, 4> kBinary = {"PHOTO", "LOGO", "SOUND", "KEY"};

// Readable labels of the properties that become extras.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kLabels = {{
    {"FN", "Name"},
    {"EMAIL", "Email"},
    {"URL", "Website"},
    {"ADR", "Address"},
    {"LABEL", "Address"},
    {"NOTE", "Note"},
    {"ORG", "Organization"},
    {"TITLE", "Title"},
    {"ROLE", "Role"},
    {"BDAY", "Birthday"},
    {"ANNIVERSARY", "Anniversary"},
    {"NICKNAME", "Nickname"},
    {"CATEGORIES", "Groups"},
    {"IMPP", "Chat"},
    {"X-ANNIVERSARY", "Anniversary"},
    {"TZ", "Time zone"},
    {"GEO", "Position"},
    {"LANG", "Language"},
    {"RELATED", "Related"},
}};

// Linear, exact and case-sensitive search. The lexer has already put property names in upper case.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (const std::string_view n : names)
        if (n == name) return true;
    return false;
}

// "X-ANDROID-CUSTOM" reads "Android custom", "GENDER" reads "Gender".
std::string readableName(std::string_view name) {
    // The label table is tried first. Otherwise an "X-" prefix is dropped, '-' and '_' become
    // spaces, and letters after the first are lowered: "X-PHONETIC-FIRST-NAME" gives "Phonetic
    // first name".
    for (const auto& [property, label] : kLabels)
        if (property == name) return std::string(label);
    if (name.starts_with("X-")) name.remove_prefix(2);
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '-' || c == '_')
            c = ' ';
        else if (i > 0 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        label += c;
    }
    return label;
}

// Apple's labels: "_$!<Mobile>!$_" is "Mobile"; a label the user typed is
// kept as typed.
std::string cleanLabel(std::string label) {
    // Both markers cannot overlap, so the label has at least 8 bytes here. "_$!<>!$_" gives an
    // empty label, which labelOf then passes over for its fallback.
    if (label.starts_with("_$!<") && label.ends_with(">!$_"))
        label = label.substr(4, label.size() - 8);
    return label;
}

// The TYPE values the mapping looks at, read once per line.
struct Types {
    // Each flag is set when any TYPE value matches, ignoring case.
    bool pref = false, work = false, home = false, fax = false, cell = false, pager = false;

    explicit Types(const ContentLine& line) {
        forEachType(line, [&](std::string_view type) {
            pref = pref || text::equalsIgnoreCase(type, "PREF");
            work = work || text::equalsIgnoreCase(type, "WORK");
            home = home || text::equalsIgnoreCase(type, "HOME");
            fax = fax || text::equalsIgnoreCase(type, "FAX");
            cell = cell || text::equalsIgnoreCase(type, "CELL");
            pager = pager || text::equalsIgnoreCase(type, "PAGER");
        });
    }
};

int preference(const ContentLine& line, const Types& types) {
    // Lower ranks win. A PREF=n parameter gives n and a bare PREF type gives 1. With neither, the
    // rank is 101, so any explicit rank up to 100 beats it. A PREF value from_chars cannot parse
    // ranks 1, and "2x" ranks 2.
    constexpr int kNone = 101;
    if (const Parameter* pref = line.parameter("PREF"); pref && !pref->values.empty()) {
        int value = 1;
        const std::string& text = pref->values.front();
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    return types.pref ? 1 : kNone;
}

bool isBinary(const ContentLine& line) {
    // A property named here is binary even when its value is a URL.
    if (contains(kBinary, line.name)) return true;
    if (const Parameter* encoding = line.parameter("ENCODING"); encoding) {
        for (const std::string& value : encoding->values)
            if (text::equalsIgnoreCase(value, "B") || text::equalsIgnoreCase(value, "BASE64"))
                return true;
    }
    if (const Parameter* type = line.parameter("VALUE"); type)
        for (const std::string& value : type->values)
            if (text::equalsIgnoreCase(value, "BINARY")) return true;
    return text::startsWithIgnoreCase(line.value, "DATA:");
}

// ADR parts (PO box; extended; street; locality; region; postal code;
// country) as lines, in the country's order.
std::string addressLines(const std::vector<std::string>& parts, std::string_view countryCode) {
    // Missing trailing components become empty: "a;b" fills only the PO box and extended parts.
    const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    return exchange::addressLines({part(0), part(1), part(2), part(3), part(4), part(5), part(6)},
                                  countryCode);
}

std::string nameFromParts(const std::vector<std::string>& parts) {
    // For example, "B;A;;Dr.;" gives "Dr. A B", and empty parts add no spaces.
    const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    // N is family; given; additional; prefix; suffix.
    return text::joinNonEmpty({part(3), part(1), part(2), part(0), part(4)}, " ");
}

std::string telNumber(const ContentLine& line) {
    // The "tel:" prefix is removed only when VALUE=uri, ignoring case: "tel:+47 123" gives "+47
    // 123".
    std::string number = unescapeText(line.value);
    const Parameter* type = line.parameter("VALUE");
    const bool uri =
        type && !type->values.empty() && text::equalsIgnoreCase(type->values.front(), "URI");
    if (uri && text::startsWithIgnoreCase(number, "TEL:")) number.erase(0, 4);
    return number;
}

PhonePlacer::Kind telKind(const Types& types) {
    // Fax beats everything, and a cell or pager number is Other even with WORK or HOME; WORK beats
    // HOME. "TYPE=WORK,CELL" is Other, labelled "Work mobile".
    if (types.fax) return PhonePlacer::Kind::Fax;
    if (types.cell || types.pager) return PhonePlacer::Kind::Other;
    if (types.work) return PhonePlacer::Kind::Work;
    if (types.home) return PhonePlacer::Kind::Home;
    return PhonePlacer::Kind::Other;
}

// "Work mobile", "Home fax", "Phone", ...
std::string typedLabel(const Types& types, std::string_view thing) {
    std::string label(thing);
    if (types.work || types.home) {
        // Every caller passes a capitalised word, so this lowers its first letter: work and fax
        // give "Work fax". WORK with HOME gives "Work".
        label[0] = static_cast<char>(label[0] - 'A' + 'a');
        label = (types.work ? "Work " : "Home ") + label;
    }
    return label;
}

// "Email (home)", "Address (work)", "Email".
std::string kindLabel(const Types& types, std::string_view thing) {
    std::string label(thing);
    // WORK beats HOME when both are given.
    if (types.work) return label + " (work)";
    if (types.home) return label + " (home)";
    return label;
}

// A label of the user's own that a phone put in a TYPE: Android writes
// "X-Hytte", or "X-CUSTOM(CHARSET=UTF-8,ENCODING=QUOTED-PRINTABLE,Hytte)".
std::string customType(const ContentLine& line) {
    // The lexer splits "X-CUSTOM(CHARSET=UTF-8,ENCODING=QUOTED-PRINTABLE,Hytte)" at the first '='
    // and at commas. The name becomes "X-CUSTOM(CHARSET" and the last value "Hytte)", which gives
    // "Hytte".
    for (const Parameter& parameter : line.parameters)
        if (parameter.name.starts_with("X-CUSTOM(") && !parameter.values.empty()) {
            std::string label = parameter.values.back();
            if (label.ends_with(")")) label.pop_back();
            return label;
        }
    std::string label;
    // Otherwise the first TYPE longer than "X-" and starting with it gives the label, with the
    // prefix removed and the case kept.
    forEachType(line, [&](std::string_view type) {
        if (label.empty() && type.size() > 2 && text::startsWithIgnoreCase(type, "X-"))
            label = type.substr(2);
    });
    return label;
}

std::string telLabel(const ContentLine& line, const Types& types) {
    // A custom label beats the standard ones, and the caller's labelOf can still replace the
    // result with the group's X-ABLabel.
    if (std::string custom = customType(line); !custom.empty()) return custom;
    if (types.fax) return typedLabel(types, "Fax");
    if (types.cell) return typedLabel(types, "Mobile");
    if (types.pager) return typedLabel(types, "Pager");
    return typedLabel(types, "Phone");
}

// "instagram" reads "Instagram".
std::string capitalised(std::string_view word) {
    std::string out(word);
    // Only an ASCII lower-case first letter changes.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// Chat addresses that older cards keep in properties of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kChats = {{
    {"X-AIM", "AIM"},
    {"X-ICQ", "ICQ"},
    {"X-JABBER", "Jabber"},
    {"X-SKYPE", "Skype"},
    {"X-SKYPE-USERNAME", "Skype"},
    {"X-MSN", "MSN"},
    {"X-YAHOO", "Yahoo"},
    {"X-GOOGLE-TALK", "Google Talk"},
    {"X-QQ", "QQ"},
    {"X-TWITTER", "Twitter"},
}};

// A social profile with its service: "x-apple:kate.b" with TYPE=instagram
// (or X-USER=kate.b) is "Instagram: kate.b"; a profile's web address stays
// as it is.
std::pair<std::string, std::string> socialProfile(const ContentLine& line) {
    std::string service;
    // The first TYPE other than PREF names the service.
    forEachType(line, [&](std::string_view type) {
        if (service.empty() && !text::equalsIgnoreCase(type, "PREF")) service = capitalised(type);
    });
    std::string value = unescapeText(line.value);
    // An X-USER parameter replaces the value; otherwise an "x-apple:" prefix is removed.
    if (const Parameter* user = line.parameter("X-USER"); user && !user->values.empty())
        value = user->values.front();
    else if (text::startsWithIgnoreCase(value, "x-apple:"))
        value.erase(0, 8);
    return {service.empty() ? "Social profile" : service, value};
}

// IMPP: "skype:alice" with X-SERVICE-TYPE=Skype, or the URI's scheme, names
// the service.
std::pair<std::string, std::string> chatAddress(const ContentLine& line) {
    std::string value = unescapeText(line.value);
    std::string service;
    if (const Parameter* type = line.parameter("X-SERVICE-TYPE"); type && !type->values.empty())
        service = type->values.front();
    // A scheme is split off when the colon is not the first character and no '/' comes before it.
    // "skype:alice" gives ("Skype", "alice") and "xmpp:a@b" gives ("Jabber", "a@b").
    // X-SERVICE-TYPE wins over the scheme, but the scheme is still removed from the value.
    if (const std::size_t colon = value.find(':');
        colon != std::string::npos && colon > 0 && value.find('/') > colon) {
        if (service.empty())
            service = capitalised(
                text::upper(value.substr(0, colon)) == "XMPP" ? "Jabber" : value.substr(0, colon));
        value.erase(0, colon + 1);
    }
    return {service.empty() ? "Chat" : service, value};
}

// Android's own rows: "vnd.android.cursor.item/nickname;Zo;1;..." is a
// nickname, ".../relation;Ann;14" a relation, ".../contact_event;2010-06-01;1"
// an anniversary (3 a birthday, 2 another date).
std::pair<std::string, std::string> androidCustom(const ContentLine& line) {
    const std::vector<std::string> parts = components(line.value);
    const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    // The kind follows the last '/'. With no '/', rfind gives npos and npos + 1 is 0, so the whole
    // component is the kind.
    const std::string kind = part(0).substr(part(0).rfind('/') + 1);
    if (kind == "nickname") return {"Nickname", part(1)};
    if (kind == "relation") return {"Relation", part(1)};
    if (kind == "contact_event") {
        // Any other event type uses the fourth component as its label, or "Date" when that is
        // empty.
        const std::string label = part(2) == "1"    ? "Anniversary"
                                  : part(2) == "3"  ? "Birthday"
                                  : part(3).empty() ? "Date"
                                                    : part(3);
        return {label, readableDate(part(1))};
    }
    // An unknown kind is labelled "Android <kind>", with the remaining components joined.
    return {"Android " + kind, text::joinNonEmpty({parts.begin() + 1, parts.end()}, ", ")};
}

// Holds a reference to one card's lines. map() moves card_ out, so each mapper maps once.
class CardMapper {
public:
    CardMapper(const std::vector<ContentLine>& lines, FieldSources* sources)
        : lines_(lines), sources_(sources) {}

    Card map();

private:
    std::string labelOf(const ContentLine& line, std::string fallback) const;
    std::string countryCodeOf(const ContentLine& line) const;
    std::string addressText(std::size_t adr) const;
    void set(Field field, std::string value, std::size_t source);
    void extra(const ContentLine& line, std::string label, const std::string& value);

    const std::vector<ContentLine>& lines_;
    // May be null; set() and map() check it.
    FieldSources* sources_;
    std::map<std::string, std::string> groupLabels_;     // upper-case group -> X-ABLabel
    std::map<std::string, std::string> groupCountries_;  // upper-case group -> X-ABADR
    // One flag per line index, filled in map()'s first pass.
    std::vector<bool> binary_;
    Card card_;
};

std::string CardMapper::labelOf(const ContentLine& line, std::string fallback) const {
    // The group is looked up in upper case, so groups match whatever their case. An empty
    // X-ABLabel falls back.
    if (!line.group.empty()) {
        const auto found = groupLabels_.find(text::upper(line.group));
        if (found != groupLabels_.end() && !found->second.empty()) return found->second;
    }
    return fallback;
}

std::string_view chatService(std::string_view name) {
    // An empty view means the property is no chat property.
    for (const auto& [property, service] : kChats)
        if (property == name) return service;
    return {};
}

// A text list (CATEGORIES, NICKNAME) split at commas that are not escaped.
std::vector<std::string> splitList(std::string_view value) {
    // A backslash skips the next character, so an escaped comma does not split: "a\,b,c" gives
    // "a\,b" and "c" before each is unescaped and trimmed. Empty items are kept, and an empty
    // value gives one empty item.
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] == '\\') {
            ++i;
        } else if (i == value.size() || value[i] == ',') {
            items.push_back(std::string(text::trim(unescapeText(value.substr(start, i - start)))));
            start = i + 1;
        }
    }
    return items;
}

std::string CardMapper::countryCodeOf(const ContentLine& line) const {
    // The X-ABADR recorded for the line's group, or empty when the line has no group or none was
    // recorded.
    if (line.group.empty()) return {};
    const auto found = groupCountries_.find(text::upper(line.group));
    return found == groupCountries_.end() ? std::string() : found->second;
}

std::string CardMapper::addressText(std::size_t adr) const {
    const ContentLine& line = lines_[adr];
    // A LABEL parameter comes first. The lexer split its value at commas, so the values are joined
    // with commas again.
    if (const Parameter* label = line.parameter("LABEL"); label) {
        std::string joined;
        for (const std::string& value : label->values)
            joined += (joined.empty() ? "" : ",") + value;
        // RFC 6868 carets are decoded already; the RFC's own example escapes
        // line breaks as text (\n), as some producers do.
        if (!joined.empty()) return unescapeText(joined);
    }
    // 2.1 and 3.0 put the formatted address in a LABEL property: the one in
    // the ADR's group, or the card's only one when it has only one ADR.
    std::size_t adrCount = 0;
    std::optional<std::size_t> labelLine;
    std::size_t labelCount = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].name == "ADR") ++adrCount;
        if (lines_[i].name != "LABEL" || lines_[i].value.empty()) continue;
        ++labelCount;
        // The first LABEL in the ADR's own group wins, with the group compared ignoring case.
        if (!line.group.empty() && text::equalsIgnoreCase(lines_[i].group, line.group))
            return unescapeText(lines_[i].value);
        labelLine = i;
    }
    // labelLine is set here, because labelCount is 1. Without a formatted label the text is built
    // from the ADR components.
    if (adrCount == 1 && labelCount == 1 && line.group.empty())
        return unescapeText(lines_[*labelLine].value);
    return addressLines(components(line.value), countryCodeOf(line));
}

void CardMapper::set(Field field, std::string value, std::size_t source) {
    // Overwrites any earlier value. The source is the index of the line in lines_.
    card_.fields[field] = std::move(value);
    if (sources_) (*sources_)[store::index(field)] = source;
}

void CardMapper::extra(const ContentLine& line, std::string label, const std::string& value) {
    // Empty values make no extra. The source index comes from the pointer difference, so `line`
    // must be an element of lines_.
    if (value.empty()) return;
    card_.extras.push_back(labelOf(line, std::move(label)) + ": " + value);
    card_.extraSources.push_back(static_cast<std::size_t>(&line - lines_.data()));
}

Card CardMapper::map() {
    // Fields that stay unset thus read as having no source line.
    if (sources_) sources_->fill(std::nullopt);
    // The first or preferred of each property that fills a field.
    struct Choice {
        std::string_view name;
        std::optional<std::size_t> line;
        int preference = 0;
    };
    // The order matters: the indices 0 to 6 are read back below.
    std::array<Choice, 7> choices = {{{"FN", {}},
                                      {"N", {}},
                                      {"EMAIL", {}},
                                      {"URL", {}},
                                      {"ADR", {}},
                                      {"LABEL", {}},
                                      {"NOTE", {}}}};
    binary_.resize(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ContentLine& line = lines_[i];
        binary_[i] = isBinary(line);
        // Group labels and countries are all recorded in this pass, so an X-ABLabel after its line
        // still applies in the second pass.
        if (std::string_view(line.name) == "X-ABLABEL" && !line.group.empty())
            groupLabels_[text::upper(line.group)] = cleanLabel(unescapeText(line.value));
        if (std::string_view(line.name) == "X-ABADR" && !line.group.empty())
            groupCountries_[text::upper(line.group)] = unescapeText(line.value);
        // Binary or empty lines are never chosen to fill a field.
        if (binary_[i] || line.value.empty()) continue;
        for (Choice& choice : choices) {
            if (choice.name != line.name) continue;
            // Only a strictly lower rank replaces, so among equals the first line wins. An EMAIL
            // without PREF (101) loses to a later EMAIL;PREF=2.
            const int rank = preference(line, Types(line));
            if (!choice.line || rank < choice.preference) choice = {choice.name, i, rank};
            break;
        }
    }
    const std::optional<std::size_t> fn = choices[0].line;
    const std::optional<std::size_t> n = choices[1].line;
    const std::optional<std::size_t> email = choices[2].line;
    const std::optional<std::size_t> url = choices[3].line;
    const std::optional<std::size_t> adr = choices[4].line;
    const std::optional<std::size_t> label = choices[5].line;
    const std::optional<std::size_t> note = choices[6].line;
    const bool hasFn = fn.has_value();
    const bool hasAdr = adr.has_value();

    PhonePlacer phones;
    // The order of the branches matters. Binary lines are counted first, and chosen lines fill
    // their fields, so a chosen EMAIL never also becomes an extra.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ContentLine& line = lines_[i];
        const std::string_view name = line.name;
        // Damaged lines are counted whatever happens to them below.
        if (line.damaged) ++card_.damagedValues;
        if (binary_[i]) {
            ++card_.binaryValuesLeftOut;
        } else if (i == fn) {
            set(Field::Name, unescapeText(line.value), i);
        } else if (i == email) {
            set(Field::Email, unescapeText(line.value), i);
        } else if (i == url) {
            set(Field::Website, unescapeText(line.value), i);
        } else if (i == note) {
            set(Field::Other, unescapeText(line.value), i);
        } else if (i == adr) {
            set(Field::Address, addressText(i), i);
        } else if (name == "TEL") {
            // TEL lines are collected and placed only after the loop, once every number's rank is
            // known.
            const Types types(line);
            std::string number = telNumber(line);
            if (!number.empty())
                phones.add(telKind(types), preference(line, types), std::move(number),
                           labelOf(line, telLabel(line, types)), i);
        } else if (name == "UID") {
            // Only the first UID counts.
            if (card_.uid.empty()) card_.uid = unescapeText(line.value);
        } else if (name == "N") {
            // N fills the name only when the card has no FN and this is the chosen N. Other N
            // lines are dropped.
            if (!hasFn && i == n) set(Field::Name, nameFromParts(components(line.value)), i);
        } else if (contains(kNotContactText, name)) {
            continue;
        } else if (name == "ADR") {
            // An extra is one line, so the address lines are joined with ", ": "Street 1\r\n0150
            // City" gives "Street 1, 0150 City".
            std::string text = addressLines(components(line.value), countryCodeOf(line));
            for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
                text.replace(at, 2, ", ");
            extra(line, kindLabel(Types(line), "Address"), text);
        } else if (name == "LABEL") {
            // A formatted copy of an ADR; read when the card has no ADR.
            if (!hasAdr && i == label)
                set(Field::Address, unescapeText(line.value), i);
            else if (!hasAdr)
                extra(line, "Address", unescapeText(line.value));
        } else if (name == "EMAIL") {
            // A group label such as X-ABLabel wins over the TYPE-derived "(work)" or "(home)".
            const std::string label = labelOf(line, "");
            extra(line, label.empty() ? kindLabel(Types(line), "Email") : "Email (" + label + ")",
                  unescapeText(line.value));
        } else if (name == "URL") {
            const std::string label = labelOf(line, "");
            extra(line, label.empty() ? "Website" : "Website (" + label + ")",
                  unescapeText(line.value));
        } else if (name == "ORG") {
            // ORG components, such as organisation and unit, are joined with ", ".
            extra(line, "Organization", text::joinNonEmpty(components(line.value), ", "));
        } else if (name == "BDAY" || name == "ANNIVERSARY" || name == "X-ANNIVERSARY" ||
                   name == "X-ABDATE") {
            // X-ABDATE is labelled "Date", and the others come from the label table. readableDate
            // formats the value.
            extra(line, readableName(name == "X-ABDATE" ? "Date" : name),
                  readableDate(unescapeText(line.value)));
        } else if (name == "CATEGORIES") {
            std::string groups;
            // splitList gets the still-escaped value so that it can tell escaped commas. Empty
            // items are dropped.
            for (const std::string& group : splitList(line.value))
                if (!group.empty()) groups += (groups.empty() ? "" : ", ") + group;
            extra(line, "Groups", groups);
        } else if (name == "X-SOCIALPROFILE") {
            auto [label, value] = socialProfile(line);
            extra(line, std::move(label), value);
        } else if (name == "IMPP") {
            auto [label, value] = chatAddress(line);
            extra(line, std::move(label), value);
        } else if (name == "X-ANDROID-CUSTOM") {
            auto [label, value] = androidCustom(line);
            extra(line, std::move(label), value);
        } else if (const std::string_view chat = chatService(name); !chat.empty()) {
            extra(line, std::string(chat), unescapeText(line.value));
        } else {
            // Any other property becomes an extra under its readable name.
            extra(line, readableName(name), unescapeText(line.value));
        }
    }
    // Placement runs once every TEL line has been added.
    phones.place(card_, sources_);
    return std::move(card_);
}

}  // namespace

Card mapCard(const std::vector<ContentLine>& lines, FieldSources* sources) {
    // A new mapper per call. `sources` may be null.
    return CardMapper(lines, sources).map();
}

VCardReader::VCardReader(std::istream& in) : lexer_(in) {}

bool VCardReader::nextLines(std::vector<ContentLine>& lines) {
    // Keeps each line's original bytes in line.raw.
    return readLines(lines, VCardLexer::Raw::Keep);
}

bool VCardReader::readLines(std::vector<ContentLine>& lines, VCardLexer::Raw raw) {
    // The lines of the previous card are overwritten in place, so that their
    // strings keep their memory from card to card.
    std::size_t count = 0;
    std::size_t beginLine = 0;
    std::size_t cardBytes = 0;
    try {
        while (true) {
            // The vector grows only when this card has more lines than any card before it.
            if (count == lines.size()) lines.emplace_back();
            ContentLine& line = lines[count];
            if (!lexer_.next(line, raw)) break;
            const bool begin = std::string_view(line.name) == "BEGIN" &&
                               text::equalsIgnoreCase(line.value, "VCARD");
            const bool end =
                std::string_view(line.name) == "END" && text::equalsIgnoreCase(line.value, "VCARD");
            // A card's first line must be BEGIN:VCARD. cardNumber_ counts cards from 1.
            if (count == 0) {
                if (!begin)
                    throw ReadError(line.lineNumber, 0,
                                    line.name +
                                        " stands outside a card; a card begins with "
                                        "BEGIN:VCARD");
                ++cardNumber_;
                beginLine = line.lineNumber;
            } else if (begin && count > 0 && lines[count - 1].name == "AGENT" &&
                       lines[count - 1].value.empty()) {
                // vCard 2.1 embeds the card of the contact's agent after an
                // empty AGENT; the agent's name stands for it.
                lines[count - 1].value = agentName(raw, line.lineNumber);
                // count is not advanced, so the next line overwrites the BEGIN line's slot.
                continue;
            } else if (begin) {
                // Any other BEGIN inside a card means the previous card never ended.
                throw ReadError(line.lineNumber, cardNumber_,
                                "a card begins before the card of line " +
                                    std::to_string(beginLine) + " has ended (END:VCARD missing)");
            }
            ++count;
            // With Raw::Skip, line.raw is empty and only values count toward the size.
            cardBytes += line.value.size() + line.raw.size();
            // The error names the card's BEGIN line, not the line that passed the limit.
            if (count > kMostCardLines || cardBytes > kLargestCardBytes)
                throw ReadError(
                    beginLine, cardNumber_,
                    "the card that begins here holds more than " +
                        (count > kMostCardLines ? std::to_string(kMostCardLines) + " lines"
                                                : largestCardInWords()) +
                        ", more than any card may hold; leave it out, or split it");
            if (end) {
                // Drops slots left over from a longer earlier card.
                lines.resize(count);
                return true;
            }
        }
    } catch (const ReadError& error) {
        // Lexer errors carry card 0. Inside a card they are thrown again with the card number; an
        // error on a card's first line keeps card 0.
        if (error.card() != 0 || count == 0) throw;
        throw ReadError(error.line(), cardNumber_, error.reason());
    }
    // At the end of the stream, any collected lines belong to a card that has no END:VCARD.
    lines.resize(count);
    if (count > 0)
        throw ReadError(beginLine, cardNumber_,
                        "the card that begins here has no END:VCARD; the file may be cut short");
    return false;
}

std::string VCardReader::agentName(VCardLexer::Raw raw, std::size_t beginLine) {
    // The agent's lines are read until its END:VCARD, and they do not count toward the outer
    // card's limits.
    std::vector<ContentLine> agent;
    while (true) {
        ContentLine& line = agent.emplace_back();
        if (!lexer_.next(line, raw))
            throw ReadError(beginLine, cardNumber_,
                            "the agent's card inside this card has no END:VCARD; the file may "
                            "be cut short");
        if (std::string_view(line.name) == "BEGIN" && text::equalsIgnoreCase(line.value, "VCARD"))
            throw ReadError(line.lineNumber, cardNumber_,
                            "a card begins inside the agent's card of this card; cards nest "
                            "only one deep");
        if (std::string_view(line.name) == "END" && text::equalsIgnoreCase(line.value, "VCARD"))
            break;
    }
    // The agent's name is its FN, or its N when it has no FN, as mapCard fills it.
    return mapCard(agent).fields[Field::Name];
}

bool VCardReader::next(Card& card) {
    // Mapping needs no line's original bytes.
    if (!readLines(lines_, VCardLexer::Raw::Skip)) return false;
    card = mapCard(lines_);
    // The lines keep their memory for the next card, except a large value's.
    constexpr std::size_t kKeptCapacity = 1 << 20;
    // Values larger than 1 MiB give their memory back, while the smaller ones keep theirs for the
    // next card.
    for (ContentLine& line : lines_)
        if (line.value.capacity() > kKeptCapacity) line.value = std::string();
    return true;
}

}  // namespace exchange
