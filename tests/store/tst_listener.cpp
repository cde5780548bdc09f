// The listener that shows the card: asked to validate before each save, so
// that an edit it still holds is saved, and told after the card changed.
#include <gtest/gtest.h>

#include "store/DataSource.h"
#include "tests/store/Recorder.h"
#include "tests/store/SavePoints.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storetest;
using namespace testsupport;
using store::DataSource;
using store::Field;

class ListenerTest : public testing::Test {
protected:
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    TempFolder folder_;
};

class ValidateAt : public ListenerTest, public testing::WithParamInterface<SavePoint> {};

// The listener is attached only once the recordset shows the third card, so its validate hook
// renames "Card 2" to "Pushed" just when the save point asks. The book is then expected to equal
// cards(5) with only row 2 renamed, and "Validate" must be the first event recorded.
TEST_P(ValidateAt, SavesTheEditPushedThen) {
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    recordset.MoveNext();
    recordset.MoveNext();
    Recorder recorder(recordset);
    recorder.onValidate = [&] {
        if (recordset.Fields()[Field::Name] == "Card 2") recordset.SetField(Field::Name, "Pushed");
    };
    recordset.setListener(&recorder);

    // Each save point leaves the card in its own way; whichever it is, the edit pushed during
    // validation must reach the file.
    GetParam().leave(data);

    auto rows = cards(5);
    rows[2][Field::Name] = "Pushed";
    EXPECT_EQ(SqlFile(book()).rows(), rows);
    // Checked before front(), which must not be called on an empty list.
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(), "Validate");
    // The recorder is destroyed before data, so the recordset is given no listener before the test
    // ends.
    recordset.setListener(nullptr);
}

INSTANTIATE_TEST_SUITE_P(SavePoints, ValidateAt, testing::ValuesIn(savePoints()),
                         [](const testing::TestParamInfo<SavePoint>& info) {
                             return info.param.name;
                         });

TEST_F(ListenerTest, HearsOfEachNewCardOnceItIsShown) {
    makeBook(book(), cards(3));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    Recorder recorder(recordset);
    recordset.setListener(&recorder);

    recordset.MoveNext();
    recordset.AddNew();
    recordset.MoveLast();
    recordset.Delete();
    data.Refresh();

    // Traced: MoveNext validates and shows Card 1; AddNew validates and shows the empty new card;
    // MoveLast validates and shows Card 2; Delete shows an empty name without validating; Refresh
    // validates and returns to Card 0.
    EXPECT_EQ(recorder.events,
              (Events{"Validate", "Reposition:Card 1", "Validate", "Reposition:", "Validate",
                      "Reposition:Card 2", "Reposition:", "Validate", "Reposition:Card 0"}));
    recordset.setListener(nullptr);
}

}  // namespace
