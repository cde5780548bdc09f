#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Other as a writer takes it apart: the lines whose label names a property
// (see the table in README, "Labelled lines in Other") become that property
// again; every other line is the note.
struct OtherParts {
    std::string note;                // CR LF between its lines
    std::vector<std::string> lines;  // unfolded content lines, escaped
};

// The labels known on the way back and the properties they give:
// "Mobile", "Work mobile", "Home mobile", "Pager", "Phone", "Work phone",
// "Home phone", "Fax", "Work fax", "Home fax" (TEL with those types);
// "Email", "Email (home)", "Email (work)"; "Website"; "Organization";
// "Title"; "Role"; "Nickname"; "Birthday" and "Anniversary" when the value
// is a date as readableDate() writes it; "Groups" (split at ", "). `v4`
// chooses vCard 4.0's spelling (lower-case types, ANNIVERSARY) over 3.0's
// (upper-case types, X-ANNIVERSARY).
OtherParts splitOther(std::string_view other, bool v4);

}  // namespace exchange
