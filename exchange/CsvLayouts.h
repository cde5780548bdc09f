#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/Card.h"

namespace exchange {

// The CSV layouts the reader recognises by their header row.
enum class CsvLayout {
    Corvello,     // our own: Name,Address,Work,Home,Fax,Email,Website,Other
    Thunderbird,  // "First Name,Last Name,Display Name,Nickname,Primary Email,..."
    Google,       // Google Contacts, current: "First Name,Middle Name,Last Name,..."
    GoogleOld,    // Google Contacts, older: "Name,Given Name,...,E-mail 1 - Value,..."
    Outlook,      // Outlook: "Title,First Name,Middle Name,Last Name,...,Web Page"
};

// A header row, mapped once: each column found by its name ignoring case (the
// first of equal names), and the numbered column groups of Google's layouts
// ("Phone 2 - Value", "Phone 2 - Type": kind "Phone", number "2"), in the
// order they first appear.
class CsvHeader {
public:
    struct Group {
        std::string kind;
        std::string number;
    };

    explicit CsvHeader(std::vector<std::string> names);

    const std::vector<std::string>& names() const { return names_; }
    std::size_t size() const { return names_.size(); }
    bool has(std::string_view name) const { return find(name).has_value(); }
    std::optional<std::size_t> find(std::string_view name) const;
    const std::vector<Group>& groups() const { return groups_; }

private:
    // Names compared ignoring the case of ASCII letters, looked up without
    // making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t, NameHash, NameEqual> byName_;
    std::vector<Group> groups_;
};

// The layout a header row belongs to, or none. Header names are compared
// ignoring case; their order does not matter.
std::optional<CsvLayout> recogniseLayout(const CsvHeader& header);

// Maps one row (as many cells as the header has names; they are moved out)
// to a card, in time linear in the row's size:
// - our own layout: each column to its field;
// - Thunderbird: Display Name (else First and Last Name), the home address
//   (else the work address) as lines, Work/Home Phone, Fax Number, Mobile and
//   Pager Number by the phone rule, Primary Email, Web Page 1, Notes;
// - Google Contacts: Name (else its parts), the numbered "E-mail 1 - Value",
//   "Phone 1 - Value", "Address 1 - Formatted" (else its parts), "Website 1 -
//   Value" columns, whose "- Type" or "- Label" column tells work, home, fax or
//   mobile, and whose cells may hold several values joined by " ::: ";
//   Notes. Labels that Google sets itself ("* myContacts") are dropped.
// - Outlook: Title, First, Middle, Last Name and Suffix; the home address
//   (else the business, else the other one); Business Phone, Home Phone,
//   Business Fax, and the other numbers by the phone rule; E-mail Address;
//   Web Page; Notes; Company, Job Title and Categories as Organization,
//   Title and Groups; the cells Outlook fills with its defaults ("0/0/00",
//   "Normal", "Unspecified", "False") are left out.
// Addresses are written in their country's order (PostalAddress.h), dates as
// readable dates (ReadableDate.h): Google's Birthday and Event columns,
// Thunderbird's Birth Year, Month and Day.
// Every other non-empty cell becomes an extra, "Header: value".
Card mapRow(CsvLayout layout, const CsvHeader& header, std::vector<std::string>& cells);

}  // namespace exchange
