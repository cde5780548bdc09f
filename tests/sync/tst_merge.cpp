// The merge rules of a sync, as tables of cases.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "sync/Merge.h"

namespace {

using cardsync::Side;
using cardsync::Step;
using store::AddressRecord;
using store::Field;

// known tells whether a sync state exists for the card; book and file say how each side stands
// against that state.
struct StepCase {
    bool known;
    Side book;
    Side file;
    Step expected;
};

class DecideTest : public testing::TestWithParam<StepCase> {};

TEST_P(DecideTest, StepFollowsBothSides) {
    const auto& c = GetParam();
    EXPECT_EQ(cardsync::decide(c.known, c.book, c.file), c.expected);
}

// Twelve cases: three first meetings, in which no side is Unchanged, and nine known cards covering
// every pair of Absent, Unchanged and Changed.
INSTANTIATE_TEST_SUITE_P(Cases, DecideTest,
                         testing::Values(
                             // First meeting: whatever exists is taken; both sides merge by UID.
                             StepCase{false, Side::Changed, Side::Absent, Step::CopyToFolder},
                             StepCase{false, Side::Absent, Side::Changed, Step::CopyToBook},
                             StepCase{false, Side::Changed, Side::Changed, Step::Merge},
                             // Known card, unchanged on both sides: nothing is read or written.
                             StepCase{true, Side::Unchanged, Side::Unchanged, Step::Nothing},
                             // Deleted on one side, unchanged on the other: deleted on both.
                             StepCase{true, Side::Absent, Side::Unchanged, Step::DeleteFile},
                             StepCase{true, Side::Unchanged, Side::Absent, Step::DeleteFromBook},
                             // Deleted on one side, edited on the other: the edit wins.
                             StepCase{true, Side::Absent, Side::Changed, Step::CopyToBook},
                             StepCase{true, Side::Changed, Side::Absent, Step::CopyToFolder},
                             // Deleted on both: only the state goes.
                             StepCase{true, Side::Absent, Side::Absent, Step::Forget},
                             // Changed on either side or both: field by field.
                             StepCase{true, Side::Changed, Side::Unchanged, Step::Merge},
                             StepCase{true, Side::Unchanged, Side::Changed, Step::Merge},
                             StepCase{true, Side::Changed, Side::Changed, Step::Merge}));

// Only Name, Work and Other are set and every other field stays empty, so the expected records
// differ only in those three.
AddressRecord card(std::string name, std::string work, std::string other = {}) {
    AddressRecord record;
    record[Field::Name] = std::move(name);
    record[Field::Work] = std::move(work);
    record[Field::Other] = std::move(other);
    return record;
}

struct MergeCase {
    const char* what;
    // std::nullopt stands for a first meeting, with no state left by an earlier sync.
    std::optional<AddressRecord> base;
    AddressRecord book;
    AddressRecord file;
    AddressRecord expected;
    int conflicts;
};

class MergeFieldsTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeFieldsTest, MergesFieldByField) {
    const auto& c = GetParam();
    std::optional<cardsync::FieldHashes> base;
    // mergeFields gets the base only as field hashes, so it can tell an edited field only by
    // comparing its hash.
    if (c.base) base = cardsync::hashFields(*c.base);
    // The day is fixed so that the conflict lines written into Other can be matched word for word.
    const auto merged = cardsync::mergeFields(base, c.book, c.file, "2026-12-13");
    // Other is printed on failure because conflicts leave their traces there.
    EXPECT_EQ(merged.values, c.expected) << c.what << "\nOther: " << merged.values[Field::Other];
    EXPECT_EQ(static_cast<int>(merged.conflicts.size()), c.conflicts) << c.what;
}

const AddressRecord kBase = card("Ann", "1", "note");

// Worked case: the base Name is "Ann", the book has "Anne" and the file "Annie". Both sides moved
// away from the base and from each other, so the book's value stays. "Name on the phone's copy,
// 2026-12-13: Annie" then follows the old Other after CR LF. With an empty Other the lines stand
// alone, joined by CR LF. When Other itself conflicts, its label ends a line of its own and the
// file's text follows unchanged. In a first meeting an empty field takes the other side's value.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeFieldsTest,
    testing::Values(
        MergeCase{"book edited alone", kBase, card("Anne", "1", "note"), kBase,
                  card("Anne", "1", "note"), 0},
        MergeCase{"file edited alone", kBase, kBase, card("Ann", "2", "note"),
                  card("Ann", "2", "note"), 0},
        MergeCase{"different fields edited on each side", kBase, card("Anne", "1", "note"),
                  card("Ann", "2", "note"), card("Anne", "2", "note"), 0},
        MergeCase{"same field edited to the same value", kBase, card("Anne", "1", "note"),
                  card("Anne", "1", "note"), card("Anne", "1", "note"), 0},
        MergeCase{"field cleared in the file", kBase, kBase, card("Ann", "", "note"),
                  card("Ann", "", "note"), 0},
        MergeCase{"same field edited differently: book wins, file's value kept in Other", kBase,
                  card("Anne", "1", "note"), card("Annie", "1", "note"),
                  card("Anne", "1", "note\r\nName on the phone's copy, 2026-12-13: Annie"), 1},
        MergeCase{"cleared in the book, edited in the file: nothing lost", kBase,
                  card("Ann", "", "note"), card("Ann", "3", "note"),
                  card("Ann", "", "note\r\nWork on the phone's copy, 2026-12-13: 3"), 1},
        MergeCase{"Other itself in conflict keeps both texts, the file's below its own line, so "
                  "that its labelled lines still stand for their properties",
                  kBase, card("Ann", "1", "mine"), card("Ann", "1", "Organization: Acme\r\nline 2"),
                  card("Ann", "1",
                       "mine\r\nOther on the phone's copy, 2026-12-13:\r\nOrganization: "
                       "Acme\r\nline 2"),
                  1},
        MergeCase{"two conflicts and an empty Other", card("Ann", "1"), card("A", "2"),
                  card("B", "3"),
                  card("A", "2",
                       "Name on the phone's copy, 2026-12-13: B\r\nWork on the phone's copy, "
                       "2026-12-13: 3"),
                  2},
        MergeCase{"first meeting, equal cards", std::nullopt, kBase, kBase, kBase, 0},
        MergeCase{"the file holds the book's stray byte as U+FFFD: the same value", std::nullopt,
                  card("Caff\xE9", "1"), card("Caff\xEF\xBF\xBD", "1"), card("Caff\xE9", "1"), 0},
        MergeCase{"first meeting, empty fields filled from the other side", std::nullopt,
                  card("Ann", "", "note"), card("Ann", "2", ""), card("Ann", "2", "note"), 0},
        MergeCase{"first meeting, different values: book wins", std::nullopt, card("Ann", "1"),
                  card("Ann", "2"), card("Ann", "1", "Work on the phone's copy, 2026-12-13: 2"),
                  1}),
    [](const testing::TestParamInfo<MergeCase>& info) {
        // Names cases by index, since the descriptions hold spaces and punctuation that test names
        // may not contain.
        return "Case" + std::to_string(info.index);
    });

}  // namespace
