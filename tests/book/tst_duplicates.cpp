// Duplicates and merging: which near-same cards group and which must not;
// a merge's fields, its one transaction, and its undoing with restore.
#include <gtest/gtest.h>

#include <fstream>

#include "book/DeletedCards.h"
#include "book/Duplicates.h"
#include "book/MergeCards.h"
#include "store/StoreError.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::AddressRecord;
using store::Field;
namespace fs = std::filesystem;

// A card given by its name and up to four more fields in the fixed order e-mail, work phone, home
// phone, other; a brace list of one to five strings fills them from the front, and fields left out
// stay empty strings.
struct Sketch {
    const char* name;
    const char* email = "";
    const char* work = "";
    const char* home = "";
    const char* other = "";
};

// Every one of the five fields is set, empty ones too, so a comparison with cardOf(expected) also
// checks that the merge left those fields empty.
AddressRecord cardOf(const Sketch& sketch) {
    AddressRecord card;
    card[Field::Name] = sketch.name;
    card[Field::Email] = sketch.email;
    card[Field::Work] = sketch.work;
    card[Field::Home] = sketch.home;
    card[Field::Other] = sketch.other;
    return card;
}

// Reads the whole file in binary, so two reads compared byte for byte show that a refused merge
// wrote nothing at all.
std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Duplicates, GroupNearSameCardsAndNoOthers) {
    // Sketches 0 to 14 should fall into seven groups and the rest should stay apart; "A. Lee"
    // joins "Ann Lee" only by way of "Lee, Ann", with whom it shares an e-mail address.
    const std::vector<Sketch> sketches = {
        {"Ann Lee", "ann@example.org", "+44 20 7946 0000"},
        {"Zoë Ålund"},
        {"Lee, Ann", "a.lee@example.org"},  // reordered
        {"Bob Smith", "", "020 7946 0001"},
        {"ZOE alund"},                                    // case and accents
        {"Robert Smith", "", "", "+44 (0)20 7946-0001"},  // same number, written apart
        {"Carl", "CARL@Example.org"},
        {"Carl Jones", "billing@example.org; carl@example.org"},  // one of two addresses
        {"Dora Wu", "", "", "", "Note\r\nMobile: 0151 234 5678"},
        {"D. Wu", "", "+49 151 2345678"},
        {"Eve Ng", "", "1 (212) 555-0177"},
        {"E. Ng", "", "+1 212 555 0177"},
        {"Lia Rossi", "", "06 1234 5678"},
        {"L. Rossi", "", "0039 06 1234 5678"},
        {"A. Lee", "a.lee@example.org"},  // through card 2 to card 0
        // Must not group:
        {"Ann Leer"},
        {"Fred", "", "ext. 1234"},
        {"Gina", "", "ext. 1234"},
        {"Hal", "", "(497) 555-0140"},
        {"Ida", "", "(797) 555-0140"},  // another area code
        {""},
        {""},
        {"Anna Lee", "", "", "", "Birthday: 1990"},
    };
    std::vector<AddressRecord> cards;
    // The cards keep the sketches' order, which is the order the expected groups list them in.
    for (const auto& sketch : sketches) cards.push_back(cardOf(sketch));
    // A switchboard that eleven colleagues share says nothing of who they are.
    for (int i = 0; i < 11; ++i) {
        // All eleven colleagues carry the same work number. Since the expected list has no group
        // of colleagues, a number that this many cards share must not join them.
        cards.push_back(cardOf({"", "", "+1 212 555 0100"}));
        // Each name differs, so only the shared number could link these cards.
        cards.back()[Field::Name] = "Colleague " + std::to_string(i);
    }
    TempFolder folder;
    const fs::path book = folder.path() / "Address.mdb";
    makeBook(book, cards);

    std::vector<std::vector<std::string>> groups;
    // The callback runs once per group. The names are recorded in the order it hands them over, so
    // the comparison below checks the order of the groups and the order within each group.
    const auto found = book::findDuplicates(book, [&](const std::vector<store::StoredRow>& rows) {
        auto& names = groups.emplace_back();
        for (const auto& row : rows) names.push_back(row.record[Field::Name]);
    });

    // Groups follow the position of their first card, and members follow their own position: "A.
    // Lee", sketch 14, comes last in Ann Lee's group.
    const std::vector<std::vector<std::string>> expected = {
        {"Ann Lee", "Lee, Ann", "A. Lee"},
        {"Zoë Ålund", "ZOE alund"},
        {"Bob Smith", "Robert Smith"},
        {"Carl", "Carl Jones"},
        {"Dora Wu", "D. Wu"},
        {"Eve Ng", "E. Ng"},
        {"Lia Rossi", "L. Rossi"},
    };
    EXPECT_EQ(groups, expected);
    // The return value is the number of groups, here seven, not the number of cards in them.
    EXPECT_EQ(found, expected.size());
}

TEST(Merge, FieldsOfTheMergedCard) {
    struct Case {
        const char* what;
        std::vector<Sketch> cards;
        Sketch merged;
    };
    // In each case the first card is the base. The fourth case shows that 555-0202, found on both
    // later cards, becomes a single "Work phone" line, while the first card's 555-0101 stays in
    // Work.
    const Case cases[] = {
        {"an empty field takes the other's value",
         {{"Ann Lee"}, {"Ann Lee", "ann@example.org"}},
         {"Ann Lee", "ann@example.org"}},
        {"a different value goes to a labelled line of Other",
         {{"Ann Lee", "ann@example.org", "555-0101"}, {"Lee, Ann", "ann@work.example", "555-0101"}},
         {"Ann Lee", "ann@example.org", "555-0101", "",
          "Name (other): Lee, Ann\r\nEmail (other): ann@work.example"}},
        {"lines of Other are joined without repeats",
         {{"Ann", "", "", "", "Note\r\nMobile: 1"},
          {"Ann", "", "", "", "Mobile: 1\r\nBirthday: 1990"},
          {"Ann", "", "", "", "Birthday: 1990"}},
         {"Ann", "", "", "", "Note\r\nMobile: 1\r\nBirthday: 1990"}},
        {"the same other value from two cards makes one line",
         {{"Ann", "", "555-0101"}, {"Ann", "", "555-0202"}, {"Ann", "", "555-0202"}},
         {"Ann", "", "555-0101", "", "Work phone: 555-0202"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AddressRecord> cards;
        for (const auto& sketch : c.cards) cards.push_back(cardOf(sketch));
        EXPECT_EQ(book::mergedRecord(cards), cardOf(c.merged));
    }
    // A value of several lines is one line of Other.
    AddressRecord first = cardOf({"Ann"});
    first[Field::Address] = "1 Main Street";
    // The copy differs from the first card only in Address, so Other gets just one line, with the
    // CR LF line break turned into ", ".
    AddressRecord second = first;
    second[Field::Address] = "2 High Street\r\nSpringfield";
    EXPECT_EQ(book::mergedRecord({first, second})[Field::Other],
              "Address (other): 2 High Street, Springfield");
}

// The fixture holds three versions of Ann Lee and one of Bob. The last test drops the trigger
// Address_keep_deleted and the table Address_deleted that the other tests depend on.
class MergeBookTest : public testing::Test {
protected:
    void SetUp() override {
        makeBook(book_,
                 {cardOf({"Ann Lee", "", "555-0101"}), cardOf({"Bob"}),
                  cardOf({"Lee, Ann", "ann@example.org"}), cardOf({"A. Lee", "", "555-0199"})});
        keepDeletedCards(book_);
    }
    // Looks up the UID the book gave the card with this name. The name is pasted into the SQL text
    // as it stands.
    std::string uidOf(const std::string& name) {
        return *SqlFile(book_).value("SELECT UID FROM Address WHERE Name = '" + name + "'");
    }

    TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
};

TEST_F(MergeBookTest, MergedAwayCardsComeBackWithRestore) {
    const auto ann = uidOf("Ann Lee");
    const auto lee = uidOf("Lee, Ann");
    const auto a = uidOf("A. Lee");

    // The card of the first UID is kept. Its empty e-mail takes the address from "Lee, Ann", and
    // the two other names plus A. Lee's different phone go into Other, in the order the UIDs were
    // given.
    const auto merged = book::mergeCards(book_, {ann, lee, a});

    EXPECT_EQ(merged.mergedAway, 2u);
    auto rows = SqlFile(book_).rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][Field::Email], "ann@example.org");
    EXPECT_EQ(rows[0][Field::Other],
              "Name (other): Lee, Ann\r\nName (other): A. Lee\r\nWork phone: 555-0199");
    EXPECT_EQ(rows[1][Field::Name], "Bob");

    // Restoring by UID brings back both merged-away cards under their old UIDs, with none missed.
    const auto restored = book::restoreDeletedCards(book_, {lee, a});
    EXPECT_EQ(restored.restored, 2u);
    EXPECT_TRUE(restored.missed.empty());
    EXPECT_EQ(uidOf("Lee, Ann"), lee);
    EXPECT_EQ(uidOf("A. Lee"), a);
}

TEST_F(MergeBookTest, AMissingUidChangesNothing) {
    const std::string before = bytes(book_);
    try {
        // One UID matches no card. The merge must fail with NoSuchCard, name that UID in its
        // message, and leave the file unchanged to the byte, so no card may be removed before all
        // the UIDs are checked.
        book::mergeCards(book_, {uidOf("Ann Lee"), uidOf("Bob"), "urn:uuid:nobody"});
        ADD_FAILURE() << "merged";
    } catch (const store::StoreError& error) {
        EXPECT_EQ(error.kind(), store::StoreError::Kind::NoSuchCard);
        EXPECT_NE(std::string(error.what()).find("urn:uuid:nobody"), std::string::npos);
    }
    EXPECT_EQ(bytes(book_), before);
}

TEST_F(MergeBookTest, ABookThatCannotKeepDeletedCardsIsRefused) {
    // A table called Address_deleted with an unrelated column replaces the real one. The merge
    // must throw and all four rows must remain.
    SqlFile(book_).exec(
        "DROP TRIGGER Address_keep_deleted; DROP TABLE Address_deleted; "
        "CREATE TABLE Address_deleted (theirs TEXT)");
    EXPECT_THROW(book::mergeCards(book_, {uidOf("Ann Lee"), uidOf("Bob")}), store::StoreError);
    EXPECT_EQ(SqlFile(book_).rows().size(), 4u);
}

}  // namespace
