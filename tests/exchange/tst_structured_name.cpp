// N follows the Name: the old N's shape is kept where the new Name still
// holds its parts; otherwise the last word is the family name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exchange/CardFile.h"
#include "exchange/ContentLine.h"
#include "exchange/StructuredName.h"

namespace {

using exchange::NameParts;

// oldN is the N value as it appears in a file, escaped and separated by semicolons. The empty
// optional stands for a card that has no N yet. n is the N value expected after the new Name is
// followed.
struct NameCase {
    const char* what;
    std::optional<std::string> oldN;  // none: a new card
    std::string name;
    std::string n;
};

class FollowNameTest : public testing::TestWithParam<NameCase> {};

// The old N takes the same path as one read from a file: components splits it, then namePartsOf
// shapes it. A null pointer to followName selects the new-card rule.
TEST_P(FollowNameTest, GivesN) {
    const NameCase& c = GetParam();
    std::optional<NameParts> old;
    if (c.oldN) old = exchange::namePartsOf(exchange::components(*c.oldN));
    EXPECT_EQ(exchange::nValue(exchange::followName(c.name, old ? &*old : nullptr)), c.n) << c.what;
}

// Example of escaping: the name "Ann; Lee, Jr\" has the last word "Jr\", written as Jr\\. The
// rest, "Ann; Lee,", is written as Ann\; Lee\,. With an old N, a family name that still appears in
// the Name is kept whole, even when it has several words or comes first. Given names come from the
// words that remain. Prefix, additional and suffix parts survive only while the Name still holds
// them. A prefix alone becomes the family name.
INSTANTIATE_TEST_SUITE_P(
    StructuredName, FollowNameTest,
    testing::Values(
        NameCase{"new card: last word is the family name", {}, "Zoë Ålund", "Ålund;Zoë;;;"},
        NameCase{"new card: several given names", {}, "Mary Ann Smith", "Smith;Mary Ann;;;"},
        NameCase{"new card: one word", {}, "Madonna", "Madonna;;;;"},
        NameCase{"new card: empty", {}, "", ";;;;"},
        NameCase{"new card: extra spaces", {}, "  Ann   Lee ", "Lee;Ann;;;"},
        NameCase{"new card: escaped characters", {}, "Ann; Lee, Jr\\", "Jr\\\\;Ann\\; Lee\\,;;;"},
        NameCase{"family name still there", "Ålund;Zoë;;;", "Zoë Maria Ålund",
                 "Ålund;Zoë Maria;;;"},
        NameCase{"family name first, as written in East Asia", "Kim;Minji;;;", "Kim Minji",
                 "Kim;Minji;;;"},
        NameCase{"compound family name kept whole", "van der Berg;Anna;;;", "Anna van der Berg",
                 "van der Berg;Anna;;;"},
        NameCase{"family name gone: last word", "Ålund;Zoë;;;", "Zoë Ålund-Berg",
                 "Ålund-Berg;Zoë;;;"},
        NameCase{"prefix, additional and suffix kept", "Doe;John;Quincy;Dr.;Jr.",
                 "Dr. John Quincy Doe Jr.", "Doe;John;Quincy;Dr.;Jr."},
        NameCase{"prefix dropped from the Name goes", "Doe;John;;Dr.;", "John Doe", "Doe;John;;;"},
        NameCase{"given name changed, family kept", "Doe;John;Quincy;;", "Jack Quincy Doe",
                 "Doe;Jack;Quincy;;"},
        NameCase{"a prefix alone stays the family name", "Doe;John;;Dr.;", "Dr.", "Dr.;;;;"}),
    [](const testing::TestParamInfo<NameCase>& info) {
        // The cases are named by index because their `what` texts hold spaces and punctuation,
        // which gtest refuses in parameter names.
        return "Case" + std::to_string(info.index);
    });

// The sync's patch of a phone's file: the N line keeps its parameters and
// follows the Name by the rule above; FN carries the Name exactly.
TEST(StructuredName, PatchedFileKeepsNsShape) {
    // The old N is Ålund;Zoë;;;. The new Name "Zoë Ålund-Berg" no longer holds "Ålund" as a word,
    // so the last word becomes the family name and the given name Zoë stays.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN;CHARSET=UTF-8:Ålund;Zoë;;;\r\nFN:Zoë Ålund\r\n"
        "END:VCARD\r\n";
    // values starts as the fields read from the file, so Name is the only value that differs from
    // the file and the patch has only that change to apply.
    const auto file = exchange::readCardFile(card);
    store::AddressRecord values = file.fields;
    values[store::Field::Name] = "Zoë Ålund-Berg";
    const std::string patched = exchange::patchCardFile(file, values);
    // The leading CR LF makes the search match a whole N line. Without it, "N:" would also match
    // inside the FN line.
    EXPECT_NE(patched.find("\r\nN:Ålund-Berg;Zoë;;;\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("\r\nFN:Zoë Ålund-Berg\r\n"), std::string::npos) << patched;
}

}  // namespace
