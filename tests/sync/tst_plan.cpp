// The plan of a sync, made from cards and files held in memory: what each
// card needs, what is read to find it out, and what conflicts leave in Other.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "exchange/CardFile.h"
#include "sync/Plan.h"
#include "sync/SyncError.h"

namespace {

using cardsync::CardPlan;
using cardsync::CardState;
using cardsync::FieldHashes;
using cardsync::FileStamp;
using store::AddressRecord;
using store::Field;

AddressRecord card(const std::string& name, const std::string& work) {
    AddressRecord record;
    record[Field::Name] = name;
    record[Field::Work] = work;
    return record;
}

class MemoryBook : public cardsync::BookView {
public:
    std::map<std::string, AddressRecord> cards;
    int reads = 0;

    void scan(const std::function<void(std::string_view, const FieldHashes&)>& each) override {
        for (const auto& [uid, record] : cards) each(uid, cardsync::hashFields(record));
    }
    std::optional<AddressRecord> read(const std::string& uid) override {
        ++reads;
        const auto found = cards.find(uid);
        if (found == cards.end()) return std::nullopt;
        return found->second;
    }
};

class MemoryFolder : public cardsync::FolderView {
public:
    std::map<std::string, std::string> files;
    mutable int reads = 0;

    std::string read(const std::string& name) const override {
        ++reads;
        const auto found = files.find(name);
        if (found == files.end()) throw cardsync::SyncError("\"" + name + "\" is gone");
        return found->second;
    }
    std::string pathOf(std::string_view name) const override { return std::string(name); }

    // Every file with a stamp of its own: its size, and its content's hash
    // for a time.
    std::vector<cardsync::FolderEntry> list() const {
        std::vector<cardsync::FolderEntry> entries;
        for (const auto& [name, bytes] : files) {
            entries.push_back({name, stampOf(bytes)});
        }
        return entries;
    }
    static FileStamp stampOf(const std::string& bytes) {
        return {static_cast<std::int64_t>(bytes.size()),
                static_cast<std::int64_t>(cardsync::hashText(bytes) >> 2), 1};
    }
};

// A book and a folder in memory, and the state their last sync left.
struct Pair {
    MemoryBook book;
    MemoryFolder folder;
    cardsync::TextMap<CardState> states;

    cardsync::Plan plan() {
        return cardsync::makePlan(states, book, folder.list(), folder, "2026-12-13");
    }

    // Both sides hold `record` as synced: the book's row, a file written for
    // it, and their state.
    void synced(const std::string& uid, const AddressRecord& record) {
        book.cards[uid] = record;
        const std::string bytes = exchange::newCardFile(uid, record);
        folder.files[uid + ".vcf"] = bytes;
        states[uid] = CardState{uid + ".vcf", MemoryFolder::stampOf(bytes),
                                cardsync::hashText(bytes), cardsync::hashFields(record)};
    }
    void editFile(const std::string& uid, const AddressRecord& record) {
        folder.files[uid + ".vcf"] = exchange::newCardFile(uid, record);
    }
};

const CardPlan* planOf(const cardsync::Plan& plan, const std::string& uid) {
    for (const auto& card : plan.cards) {
        if (card.uid == uid) return &card;
    }
    return nullptr;
}

struct PlanCase {
    const char* what;
    std::function<void(Pair&)> change;
    CardPlan::BookWrite bookWrite;
    bool writesFile;
    bool deletesFile;
    CardPlan::StateWrite stateWrite;
};

class PlanTest : public testing::TestWithParam<PlanCase> {};

// Ann was synced; one change on either side since then.
TEST_P(PlanTest, EachChangeGivesItsStep) {
    const auto& c = GetParam();
    Pair pair;
    pair.synced("ann", card("Ann", "1"));
    c.change(pair);
    const auto plan = pair.plan();
    EXPECT_TRUE(plan.problems.empty()) << plan.problems.front();
    const auto* ann = planOf(plan, "ann");
    ASSERT_NE(ann, nullptr) << c.what;
    EXPECT_EQ(ann->bookWrite, c.bookWrite) << c.what;
    EXPECT_EQ(ann->bytes.has_value(), c.writesFile) << c.what;
    EXPECT_EQ(ann->deleteFile, c.deletesFile) << c.what;
    EXPECT_EQ(ann->stateWrite, c.stateWrite) << c.what;
}

using BW = CardPlan::BookWrite;
using SW = CardPlan::StateWrite;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    testing::Values(PlanCase{"edited in the book: the file is patched",
                             [](Pair& p) { p.book.cards["ann"][Field::Work] = "2"; }, BW::None,
                             true, false, SW::Put},
                    PlanCase{"edited in the file: the book is updated",
                             [](Pair& p) { p.editFile("ann", card("Ann", "3")); }, BW::Update,
                             false, false, SW::Put},
                    PlanCase{"deleted in the book: the file goes",
                             [](Pair& p) { p.book.cards.clear(); }, BW::None, false, true,
                             SW::Remove},
                    PlanCase{"file deleted: the card goes", [](Pair& p) { p.folder.files.clear(); },
                             BW::Delete, false, false, SW::Remove},
                    PlanCase{"new in the folder, never synced: added to the book",
                             [](Pair& p) {
                                 p.states.clear();
                                 p.book.cards.clear();
                             },
                             BW::Insert, false, false, SW::Put},
                    PlanCase{"new in the book, never synced: a new file",
                             [](Pair& p) {
                                 p.states.clear();
                                 p.folder.files.clear();
                             },
                             BW::None, true, false, SW::Put}),
    [](const testing::TestParamInfo<PlanCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(PlanTest, CardsUnchangedOnBothSidesAreNeitherReadNorPlanned) {
    Pair pair;
    pair.synced("ann", card("Ann", "1"));
    pair.synced("bob", card("Bob", "2"));
    pair.editFile("bob", card("Bob", "22"));
    const auto plan = pair.plan();
    ASSERT_EQ(plan.cards.size(), 1u);
    EXPECT_EQ(plan.cards.front().uid, "bob");
    EXPECT_EQ(pair.folder.reads, 1) << "only Bob's changed file is read";
    EXPECT_EQ(pair.book.reads, 1) << "only Bob's card is read, to merge it";
}

// A field changed on both sides keeps the book's value; the phone's goes to
// Other on a line that names the side and the day in words, never a file,
// because Other travels to the phone as NOTE.
TEST(PlanTest, ConflictLineNamesThePhonesCopyAndTheDayNeverAPath) {
    Pair pair;
    pair.synced("ann", card("Ann", "1"));
    pair.book.cards["ann"][Field::Work] = "+44 20 7946 1111";
    pair.editFile("ann", card("Ann", "+44 20 7946 0000"));
    const auto plan = pair.plan();
    const auto* ann = planOf(plan, "ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->counts.conflicts, 1);
    ASSERT_EQ(ann->bookWrite, BW::Update);
    EXPECT_EQ(ann->values[Field::Work], "+44 20 7946 1111");
    EXPECT_EQ(ann->values[Field::Other], "Work on the phone's copy, 2026-12-13: +44 20 7946 0000");
    ASSERT_TRUE(ann->bytes.has_value());
    EXPECT_EQ(ann->bytes->find(".vcf"), std::string::npos) << *ann->bytes;
}

// A value stored with a stray byte that is not UTF-8 goes to the file with
// U+FFFD for that byte alone; the book keeps its bytes, and neither this sync
// nor the next one counts the card as changed.
TEST(PlanTest, ValueThatIsNotUtf8KeepsItsBytesInTheBook) {
    const std::string stray = "Zo\xC3\xAB Caff\xE9";
    Pair pair;
    pair.book.cards["zoe"] = card(stray, "1");
    auto plan = pair.plan();
    const auto* zoe = planOf(plan, "zoe");
    ASSERT_NE(zoe, nullptr);
    EXPECT_EQ(zoe->bookWrite, BW::None);
    EXPECT_EQ(zoe->counts.book.changed, 0);
    ASSERT_TRUE(zoe->bytes.has_value());
    EXPECT_NE(zoe->bytes->find("FN:Zo\xC3\xAB Caff\xEF\xBF\xBD\r\n"), std::string::npos)
        << *zoe->bytes;

    // The file as written and the state as recorded: the next sync has
    // nothing to do, and an edit of another field on the phone leaves the
    // Name's bytes alone.
    pair.folder.files["zoe.vcf"] = *zoe->bytes;
    pair.states["zoe"] = zoe->state;
    pair.states["zoe"].stamp = MemoryFolder::stampOf(*zoe->bytes);
    EXPECT_TRUE(pair.plan().cards.empty());
    std::string edited = *zoe->bytes;
    edited.replace(edited.find("TEL;TYPE=WORK,VOICE:1"), 21, "TEL;TYPE=WORK,VOICE:2");
    pair.folder.files["zoe.vcf"] = edited;
    plan = pair.plan();
    zoe = planOf(plan, "zoe");
    ASSERT_NE(zoe, nullptr);
    EXPECT_EQ(zoe->counts.conflicts, 0);
    EXPECT_FALSE(zoe->changed[store::index(Field::Name)]);
    EXPECT_TRUE(zoe->changed[store::index(Field::Work)]);
    EXPECT_EQ(zoe->values[Field::Name], stray);
}

TEST(PlanTest, FileThatCannotBeReadIsNamedAndItsCardLeftAlone) {
    Pair pair;
    pair.synced("ann", card("Ann", "1"));
    pair.folder.files["ann.vcf"] = "BEGIN:VCARD\r\nFN:Ann\r\n";
    pair.folder.files["new.vcf"] = "not a card";
    const auto plan = pair.plan();
    EXPECT_TRUE(plan.cards.empty());
    ASSERT_EQ(plan.problems.size(), 2u);
    EXPECT_NE(plan.problems[0].find("\"ann.vcf\" skipped"), std::string::npos) << plan.problems[0];
}

}  // namespace
