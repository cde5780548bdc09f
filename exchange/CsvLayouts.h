#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/Card.h"

namespace exchange {

// The CSV layouts the reader recognises by their header row.
enum class CsvLayout {
    Corvello,     // our own: Name,Address,Work,Home,Fax,Email,Website,Other
    Thunderbird,  // "First Name,Last Name,Display Name,Nickname,Primary Email,..."
    Google,       // Google Contacts, current: "First Name,Middle Name,Last Name,..."
    GoogleOld,    // Google Contacts, older: "Name,Given Name,...,E-mail 1 - Value,..."
};

// The layout a header row belongs to, or none. Header names are compared
// ignoring case; their order does not matter.
std::optional<CsvLayout> recogniseLayout(const std::vector<std::string>& header);

// Maps one row (as many cells as the header has names) to a card:
// - our own layout: each column to its field;
// - Thunderbird: Display Name (else First and Last Name), the home address
//   (else the work address) as lines, Work/Home Phone, Fax Number, Mobile and
//   Pager Number by the phone rule, Primary Email, Web Page 1, Notes;
// - Google Contacts: Name (else its parts), the numbered "E-mail 1 - Value",
//   "Phone 1 - Value", "Address 1 - Formatted" (else its parts), "Website 1 -
//   Value" columns, whose "- Type" or "- Label" column tells work, home, fax or
//   mobile, and whose cells may hold several values joined by " ::: ";
//   Notes. Labels that Google sets itself ("* myContacts") are dropped.
// Every other non-empty cell becomes an extra, "Header: value".
Card mapRow(CsvLayout layout, const std::vector<std::string>& header,
            const std::vector<std::string>& cells);

}  // namespace exchange
