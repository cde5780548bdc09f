#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/AddressRecord.h"

namespace testsupport {

// A table "Address" as another program may have made it, with rules of its
// own. Each holds Bob, Cid and Dee (oddCard()) once made by makeOddBook().
struct OddTable {
    std::string name;
    std::string sql;
};

// A unique Name, a Name that ignores repeats, an Email that replaces the
// card holding it, triggers that ignore writes of "Ann" or delete namesakes,
// a column named "rowid" holding one value on every card, no ID column, a
// column "UID" of another type, and tables of the user's named like ours.
const std::vector<OddTable>& oddTables();

// A card with a name, an e-mail and a Work number made from the name.
store::AddressRecord oddCard(const std::string& name, const std::string& email);

void makeOddBook(const std::filesystem::path& file, const OddTable& table);

}  // namespace testsupport
