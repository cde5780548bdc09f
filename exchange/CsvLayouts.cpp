/*
 * Turns one CSV row into a Card, using the layout that the header row shows. CsvHeader looks up
 * column names without regard to case and collects numbered groups such as "Phone 1 - Value".
 * recogniseLayout tests the header for marker columns in a fixed order. mapRow wraps the cells in
 * a Row and passes it to one function per layout. Each function takes the columns it knows into
 * fields, into phones through PhonePlacer, or into labelled extras, and ends with extrasInto,
 * which keeps each cell not taken as "Header: value". take moves a cell out of the caller's
 * vector, so each column is used at most once per row.
 */
#include "exchange/CsvLayouts.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

#include "exchange/Phones.h"
#include "exchange/PostalAddress.h"
#include "exchange/ReadableDate.h"
#include "exchange/Text.h"

namespace exchange {

namespace {

using store::Field;

std::string oneLine(std::string text) {
    // Each CR LF becomes ", ", so a multi-line address fits on one extras line: "1 Main
    // St\r\nSpringfield" becomes "1 Main St, Springfield". A lone CR or LF is left as it is.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, ", ");
    return text;
}

// "a ::: b" holds two values; Google joins several values of one kind so.
std::vector<std::string> splitValues(const std::string& cell) {
    constexpr std::string_view kSeparator = " ::: ";
    std::vector<std::string> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = cell.find(kSeparator, start);
        // When find returns npos, at - start reaches past the end and substr takes the rest. For "
        // a ::: b ::: " the pieces are trimmed and empty ones dropped, which gives ["a", "b"].
        const auto value = text::trim(std::string_view(cell).substr(start, at - start));
        if (!value.empty()) values.emplace_back(value);
        if (at == std::string::npos) break;
        start = at + kSeparator.size();
    }
    return values;
}

// The address as lines in its country's order (PostalAddress.h).
std::string addressLines(const std::string& street, const std::string& street2,
                         const std::string& postalCode, const std::string& locality,
                         const std::string& region, const std::string& country) {
    // The street lines are joined with CR LF. The arguments are put into the order
    // exchange::addressLines takes, with its first two parts empty, so the postal code moves after
    // the region.
    return exchange::addressLines({"", "", text::joinNonEmpty({street, street2}, "\r\n"), locality,
                                   region, postalCode, country});
}

// A date cell as a labelled line shows it (ReadableDate.h).
void dateExtra(Card& card, std::string_view label, const std::string& date) {
    // An empty date adds nothing.
    if (!date.empty()) card.extras.push_back(std::string(label) + ": " + readableDate(date));
}

// A row's cells by column name; what is taken is moved out and not repeated
// as an extra.
class Row {
public:
    Row(const CsvHeader& header, std::vector<std::string>& cells)
        : header_(header), cells_(cells), taken_(cells.size(), false) {}

    // Columns are found without regard to case. A missing column, or one already taken, gives an
    // empty string. With duplicate header names only the first column can be taken, and the others
    // fall to extrasInto.
    std::string take(std::string_view name) {
        const std::optional<std::size_t> at = header_.find(name);
        if (!at || taken_[*at]) return {};
        taken_[*at] = true;
        return std::move(cells_[*at]);
    }
    // Every named column is taken even after a value is found, so the alternatives never show up
    // again as extras. The first non-empty value wins: with " Address 2" empty and " Address2"
    // holding "Flat 3", the result is "Flat 3".
    std::string takeAny(std::initializer_list<std::string_view> names) {
        std::string value;
        for (const std::string_view name : names) {
            std::string one = take(name);
            if (value.empty()) value = std::move(one);
        }
        return value;
    }
    void extrasInto(Card& card) const {
        const std::vector<std::string>& names = header_.names();
        for (std::size_t i = 0; i < cells_.size(); ++i)
            if (!taken_[i] && !cells_[i].empty() && !names[i].empty())
                card.extras.push_back(names[i] + ": " + cells_[i]);
    }
    const CsvHeader& header() const { return header_; }

private:
    const CsvHeader& header_;
    std::vector<std::string>& cells_;
    std::vector<bool> taken_;
};

Card ourRow(Row& row) {
    Card card;
    for (std::size_t i = 0; i < store::kFieldCount; ++i)
        card.fields.values[i] = row.take(store::kColumnNames[i]);
    row.extrasInto(card);
    return card;
}

std::string thunderbirdAddress(Row& row, const std::string& side) {
    return addressLines(
        row.take(side + " Address"), row.takeAny({side + " Address 2", side + " Address2"}),
        row.takeAny({side + " ZipCode", side + " Zipcode", side + " Zip", side + " Post Code"}),
        row.take(side + " City"), row.takeAny({side + " State", side + " County"}),
        row.take(side + " Country"));
}

Card thunderbirdRow(Row& row) {
    Card card;
    card.fields[Field::Name] = row.take("Display Name");
    const std::string first = row.take("First Name");
    // First and last name are taken even when Display Name is used, so they never become extras.
    const std::string last = row.take("Last Name");
    if (card.fields[Field::Name].empty())
        card.fields[Field::Name] = text::joinNonEmpty({first, last}, " ");
    const std::string home = thunderbirdAddress(row, "Home");
    const std::string work = thunderbirdAddress(row, "Work");
    // The home address wins. The work address becomes an extra only when both exist; when home is
    // empty, work fills the field.
    card.fields[Field::Address] = home.empty() ? work : home;
    if (!home.empty() && !work.empty()) card.extras.push_back("Address (work): " + oneLine(work));
    PhonePlacer phones;
    // This is the same preference that googleRow gives a label without a star, so none of these
    // phones is ranked above the others.
    constexpr int kNoPreference = 101;
    const auto phone = [&](std::string_view column, PhonePlacer::Kind kind, std::string label) {
        std::string number = row.take(column);
        if (!number.empty()) phones.add(kind, kNoPreference, std::move(number), std::move(label));
    };
    phone("Work Phone", PhonePlacer::Kind::Work, "Work phone");
    phone("Home Phone", PhonePlacer::Kind::Home, "Home phone");
    phone("Fax Number", PhonePlacer::Kind::Fax, "Fax");
    phone("Mobile Number", PhonePlacer::Kind::Other, "Mobile");
    phone("Pager Number", PhonePlacer::Kind::Other, "Pager");
    phones.place(card);
    card.fields[Field::Email] = row.take("Primary Email");
    card.fields[Field::Website] = row.take("Web Page 1");
    card.fields[Field::Other] = row.take("Notes");
    // The birthday in three columns, the year possibly empty.
    const std::string year = row.take("Birth Year");
    const std::string month = row.take("Birth Month");
    const std::string day = row.take("Birth Day");
    // For year "1980", month "3" and day "7" the date is "1980-03-07"; with no year it is
    // "--03-07".
    if (!month.empty() && !day.empty()) {
        const auto two = [](const std::string& n) { return n.size() == 1 ? "0" + n : n; };
        dateExtra(card, "Birthday",
                  (year.empty() ? "--" : year + "-") + two(month) + "-" + two(day));
    } else if (!year.empty()) {
        card.extras.push_back("Birth year: " + year);
    }
    row.extrasInto(card);
    return card;
}

std::string outlookAddress(Row& row, const std::string& side) {
    return addressLines(
        row.take(side + " Street"),
        text::joinNonEmpty({row.take(side + " Street 2"), row.take(side + " Street 3"),
                            row.take(side + " Address PO Box")},
                           "\r\n"),
        row.take(side + " Postal Code"), row.take(side + " City"), row.take(side + " State"),
        row.take(side + " Country/Region"));
}

// Outlook's export: 92 columns from "Title" to "Web Page".
Card outlookRow(Row& row) {
    Card card;
    const std::string prefix = row.take("Title");
    const std::string first = row.take("First Name");
    const std::string middle = row.take("Middle Name");
    const std::string last = row.take("Last Name");
    const std::string suffix = row.take("Suffix");
    card.fields[Field::Name] = text::joinNonEmpty({prefix, first, middle, last, suffix}, " ");
    const std::string home = outlookAddress(row, "Home");
    const std::string work = outlookAddress(row, "Business");
    const std::string other = outlookAddress(row, "Other");
    // The address is chosen in the order home, business, other.
    card.fields[Field::Address] = !home.empty() ? home : !work.empty() ? work : other;
    if (!home.empty() && !work.empty()) card.extras.push_back("Address (work): " + oneLine(work));
    // The other address is compared by text, so it is not repeated when it is the one already
    // chosen.
    if (!other.empty() && card.fields[Field::Address] != other)
        card.extras.push_back("Address: " + oneLine(other));
    PhonePlacer phones;
    constexpr int kNoPreference = 101;
    const auto phone = [&](std::string_view column, PhonePlacer::Kind kind, std::string label) {
        std::string number = row.take(column);
        if (!number.empty()) phones.add(kind, kNoPreference, std::move(number), std::move(label));
    };
    phone("Business Phone", PhonePlacer::Kind::Work, "Work phone");
    phone("Home Phone", PhonePlacer::Kind::Home, "Home phone");
    phone("Business Fax", PhonePlacer::Kind::Fax, "Work fax");
    phone("Mobile Phone", PhonePlacer::Kind::Other, "Mobile");
    phone("Business Phone 2", PhonePlacer::Kind::Other, "Work phone");
    phone("Home Phone 2", PhonePlacer::Kind::Other, "Home phone");
    phone("Home Fax", PhonePlacer::Kind::Other, "Home fax");
    phone("Other Fax", PhonePlacer::Kind::Other, "Fax");
    phone("Pager", PhonePlacer::Kind::Other, "Pager");
    phone("Primary Phone", PhonePlacer::Kind::Other, "Phone");
    phone("Other Phone", PhonePlacer::Kind::Other, "Phone");
    phones.place(card);
    card.fields[Field::Email] = row.take("E-mail Address");
    // Only the first e-mail fills the field; the second and third become "Email: " extras.
    for (const std::string_view column : {"E-mail 2 Address", "E-mail 3 Address"})
        if (std::string email = row.take(column); !email.empty())
            card.extras.push_back("Email: " + email);
    card.fields[Field::Website] = row.take("Web Page");
    card.fields[Field::Other] = row.take("Notes");
    for (const auto& [column, label] :
         {std::pair{"Company", "Organization"}, std::pair{"Job Title", "Title"},
          std::pair{"Categories", "Groups"}})
        if (std::string value = row.take(column); !value.empty())
            card.extras.push_back(std::string(label) + ": " + value);
    // Outlook fills these with its defaults for every contact: they say
    // nothing about the contact.
    for (const auto& [column, none] :
         {std::pair{"Birthday", "0/0/00"}, std::pair{"Anniversary", "0/0/00"},
          std::pair{"Gender", "Unspecified"}, std::pair{"Priority", "Normal"},
          std::pair{"Sensitivity", "Normal"}, std::pair{"Private", "False"},
          std::pair{"E-mail Type", ""}, std::pair{"E-mail 2 Type", ""},
          std::pair{"E-mail 3 Type", ""}, std::pair{"E-mail Display Name", ""},
          std::pair{"E-mail 2 Display Name", ""}, std::pair{"E-mail 3 Display Name", ""}}) {
        std::string value = row.take(column);
        // A column whose listed default is empty is taken and never written, whatever it holds.
        // Any other column is written only when it differs from its default, so "0/0/00" for
        // Birthday is dropped.
        if (!value.empty() && value != none && std::string_view(none) != "")
            card.extras.push_back(std::string(column) + ": " + value);
    }
    row.extrasInto(card);
    return card;
}

// A label Google sets itself starts with "* " ("* myContacts", "* Work" for
// the primary value).
std::string cleanLabel(std::string_view label) {
    label = text::trim(label);
    // "* Work" becomes "Work"; a label without the star stays as it is.
    if (label.starts_with("* ")) label.remove_prefix(2);
    return std::string(label);
}

PhonePlacer::Kind phoneKind(const std::string& label) {
    const std::string upper = text::upper(label);
    // Any label that holds "fax", in any case, is a fax ("Work Fax" too). Only an exact "work" or
    // "home" picks those kinds, so "Mobile" is Other.
    if (upper.find("FAX") != std::string::npos) return PhonePlacer::Kind::Fax;
    if (upper == "WORK") return PhonePlacer::Kind::Work;
    if (upper == "HOME") return PhonePlacer::Kind::Home;
    return PhonePlacer::Kind::Other;
}

// "Email (home)", "Email (Other)": home and work as the vCard mapping writes
// them, any other label as given.
std::string labelled(std::string_view thing, const std::string& label) {
    // ("Email", "HOME") gives "Email (home)", ("Email", "Custom") gives "Email (Custom)", and an
    // empty label gives "Email".
    if (label.empty()) return std::string(thing);
    const bool kind =
        text::equalsIgnoreCase(label, "home") || text::equalsIgnoreCase(label, "work");
    return std::string(thing) + " (" +
           (kind ? text::upper(label) == "HOME" ? "home" : "work" : label) + ")";
}

Card googleRow(Row& row) {
    Card card;
    const std::string prefix = row.take("Name Prefix");
    // takeAny tries the newer column name first and then the older one.
    const std::string given = row.takeAny({"Given Name", "First Name"});
    const std::string middle = row.takeAny({"Additional Name", "Middle Name"});
    const std::string family = row.takeAny({"Family Name", "Last Name"});
    const std::string suffix = row.take("Name Suffix");
    // A filled "Name" column wins over the name built from its parts, but the parts are still
    // taken.
    card.fields[Field::Name] = row.take("Name");
    if (card.fields[Field::Name].empty())
        card.fields[Field::Name] = text::joinNonEmpty({prefix, given, middle, family, suffix}, " ");
    card.fields[Field::Other] = row.take("Notes");

    PhonePlacer phones;
    // Groups come in the order they first appear in the header. Each group's label comes from its
    // Type or its Label column, and a label starting with "* " gives preference 1.
    for (const CsvHeader::Group& group : row.header().groups()) {
        const std::string head = group.kind + " " + group.number + " - ";
        const bool handled = group.kind == "E-mail" || group.kind == "Phone" ||
                             group.kind == "Address" || group.kind == "Website";
        if (!handled) continue;
        const std::string rawLabel = row.takeAny({head + "Type", head + "Label"});
        const std::string label = cleanLabel(rawLabel);
        const int preference = text::trim(rawLabel).starts_with("* ") ? 1 : 101;
        if (group.kind == "Address") {
            std::string formatted = row.take(head + "Formatted");
            const std::string composed = addressLines(
                row.take(head + "Street"),
                text::joinNonEmpty({row.take(head + "PO Box"), row.take(head + "Extended Address")},
                                   "\r\n"),
                row.take(head + "Postal Code"), row.take(head + "City"), row.take(head + "Region"),
                row.take(head + "Country"));
            // A Formatted cell wins, with its line ends made CR LF. The address parts are taken
            // either way, so they never appear as extras.
            std::string address = formatted.empty() ? composed : text::toCrLf(formatted);
            if (address.empty()) continue;
            if (card.fields[Field::Address].empty())
                card.fields[Field::Address] = std::move(address);
            else
                card.extras.push_back(labelled("Address", label) + ": " + oneLine(address));
            continue;
        }
        // One cell can hold several values. "a@x ::: b@y" with label "* Work" puts a@x in the
        // Email field and adds the extra "Email (work): b@y".
        for (std::string& value : splitValues(row.take(head + "Value"))) {
            if (group.kind == "Phone") {
                phones.add(phoneKind(label), preference, std::move(value),
                           label.empty() ? "Phone" : label);
                continue;
            }
            const Field field = group.kind == "E-mail" ? Field::Email : Field::Website;
            if (card.fields[field].empty())
                card.fields[field] = std::move(value);
            else
                card.extras.push_back(labelled(field == Field::Email ? "Email" : "Website", label) +
                                      ": " + value);
        }
    }
    phones.place(card);

    // Google's own labels say nothing about the contact; the user's do.
    std::string labels;
    // Labels starting with "* " are dropped: "* myContacts ::: Friends" gives "Groups: Friends".
    for (const std::string& value : splitValues(row.takeAny({"Labels", "Group Membership"})))
        if (!value.starts_with("* ")) labels += (labels.empty() ? "" : ", ") + value;
    if (!labels.empty()) card.extras.push_back("Groups: " + labels);
    // A photo is only counted, never stored.
    if (!row.take("Photo").empty()) ++card.binaryValuesLeftOut;
    for (const auto& [column, label] : {std::pair{"Organization Name", "Organization"},
                                        {"Organization 1 - Name", "Organization"},
                                        {"Organization Title", "Title"},
                                        {"Organization 1 - Title", "Title"},
                                        {"Nickname", "Nickname"}})
        if (std::string value = row.take(column); !value.empty())
            card.extras.push_back(std::string(label) + ": " + value);
    dateExtra(card, "Birthday", row.take("Birthday"));
    // Events, relations and fields of the user's own: a label column and a
    // value column, one line.
    for (const CsvHeader::Group& group : row.header().groups()) {
        const bool event = group.kind == "Event";
        if (!event && group.kind != "Relation" && group.kind != "Custom Field") continue;
        const std::string head = group.kind + " " + group.number + " - ";
        std::string label = cleanLabel(row.takeAny({head + "Type", head + "Label"}));
        // A label that is missing or empty falls back to "Date", "Relation" or "Field".
        if (label.empty()) label = event ? "Date" : group.kind == "Relation" ? "Relation" : "Field";
        for (const std::string& value : splitValues(row.take(head + "Value")))
            card.extras.push_back(label + ": " + (event ? readableDate(value) : value));
    }
    row.extrasInto(card);
    return card;
}

}  // namespace

// For "Phone 2 - Value" the head is "Phone 2", and it gives the group {"Phone", "2"}. A head whose
// last word does not parse fully as a number, such as "Phone X", gives no group. Each head is
// recorded once, in the order it first appears. Groups whose kind googleRow does not handle are
// skipped there.
CsvHeader::CsvHeader(std::vector<std::string> names) : names_(std::move(names)) {
    byName_.reserve(names_.size());
    std::unordered_set<std::string> heads;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& column = names_[i];
        // try_emplace keeps the first index when two columns share a name.
        byName_.try_emplace(column, i);
        const std::size_t dash = column.find(" - ");
        if (dash == std::string::npos) continue;
        const std::string_view head = std::string_view(column).substr(0, dash);
        const std::size_t space = head.rfind(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view number = head.substr(space + 1);
        int parsed = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), parsed);
        if (error != std::errc() || end != number.data() + number.size()) continue;
        if (heads.emplace(head).second)
            groups_.push_back({std::string(head.substr(0, space)), std::string(number)});
    }
}

std::size_t CsvHeader::NameHash::operator()(std::string_view name) const {
    // FNV-1a over the name in capitals.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        // Letters are folded the same way NameEqual ignores case, so "e-mail address" and "E-mail
        // Address" hash alike and find matches them.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

bool CsvHeader::NameEqual::operator()(std::string_view a, std::string_view b) const {
    return text::equalsIgnoreCase(a, b);
}

std::optional<std::size_t> CsvHeader::find(std::string_view name) const {
    const auto found = byName_.find(name);
    if (found == byName_.end()) return std::nullopt;
    return found->second;
}

std::optional<CsvLayout> recogniseLayout(const CsvHeader& header) {
    // An empty header can never be CsvLayout::Corvello.
    bool allOurs = header.size() > 0;
    for (const std::string& column : header.names()) {
        // Empty column names, as a trailing separator leaves, do not stop a header from matching
        // CsvLayout::Corvello.
        bool ours = column.empty();
        for (const std::string_view name : store::kColumnNames)
            ours = ours || text::equalsIgnoreCase(column, name);
        allOurs = allOurs && ours;
    }
    if (allOurs && header.has("Name")) return CsvLayout::Corvello;
    // The tests run in this order, so a header holding both Given Name and Family Name is read as
    // CsvLayout::GoogleOld even if it also has Outlook's columns. Business Phone sets Outlook
    // apart from the later First/Last Name test.
    if (header.has("Primary Email") && header.has("Display Name")) return CsvLayout::Thunderbird;
    if (header.has("Given Name") && header.has("Family Name")) return CsvLayout::GoogleOld;
    if (header.has("First Name") && header.has("Last Name") && header.has("E-mail Address") &&
        header.has("Business Phone"))
        return CsvLayout::Outlook;
    if (header.has("First Name") && header.has("Last Name") &&
        (header.has("Phonetic First Name") || header.has("File As") || header.has("Labels")))
        return CsvLayout::Google;
    return std::nullopt;
}

Card mapRow(CsvLayout layout, const CsvHeader& header, std::vector<std::string>& cells) {
    Row row(header, cells);
    switch (layout) {
        case CsvLayout::Corvello:
            return ourRow(row);
        case CsvLayout::Thunderbird:
            return thunderbirdRow(row);
        case CsvLayout::Outlook:
            return outlookRow(row);
        case CsvLayout::Google:
        case CsvLayout::GoogleOld:
            // Both Google layouts leave the switch and reach googleRow, which looks for both the
            // newer and the older column names.
            break;
    }
    return googleRow(row);
}

}  // namespace exchange
