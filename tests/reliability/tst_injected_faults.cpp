// Every save run again and again through a VFS that fails its Nth write,
// sync, lock, truncate or journal deletion, for every N until the save goes
// through. The error reaches the caller: as a failed save when nothing was
// written, or as a failed read when the save went through and only the
// move's reading after it failed. The card keeps its text and its place, the
// file stays sound with the old or the new values accordingly, never a mix,
// and the save succeeds once the fault has cleared.
#include <gtest/gtest.h>

#include <iostream>
#include <tuple>

#include "store/DataSource.h"
#include "tests/reliability/FaultVfs.h"
#include "tests/store/SavePoints.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storetest;
using namespace testsupport;
using reliability::faultvfs::Failure;
using store::DataSource;
using store::StoreError;
namespace faultvfs = reliability::faultvfs;

int faultsInjected = 0;

class InjectedFault : public testing::TestWithParam<std::tuple<EditedCard, SavePoint, Failure>> {
protected:
    static void SetUpTestSuite() { faultvfs::install(); }
    static void TearDownTestSuite() {
        std::cout << "[ figures  ] faults injected into saves: " << faultsInjected << "\n";
    }
    void TearDown() override { faultvfs::disarm(); }

    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    // What another program finds in the file now: it must pass the integrity
    // check, and its rows are returned.
    std::vector<store::AddressRecord> soundRows() {
        SqlFile file(book());
        EXPECT_EQ(file.value("PRAGMA integrity_check"), "ok");
        return file.rows();
    }

    TempFolder folder_;
};

TEST_P(InjectedFault, NeverLosesTheEditOrDamagesTheFile) {
    const auto& [card, point, failure] = GetParam();
    const auto before = cards(5);
    const auto after = rowsAfterSave(card);
    // Until the save runs without reaching the Nth counted call.
    bool reached = true;
    for (int n = 1; reached; ++n) {
        SCOPED_TRACE("failing counted call " + std::to_string(n));
        ASSERT_LT(n, 200) << "the save never went through";
        std::filesystem::remove_all(book());
        makeBook(book(), before);
        DataSource data;
        data.open(book(), DataSource::Options{std::chrono::milliseconds(100), faultvfs::kName});
        auto& recordset = data.Recordset();
        editCard(recordset, card);
        const auto position = recordset.position();
        const auto shown = recordset.Fields();

        faultvfs::arm(n, failure);
        try {
            point.leave(data);
        } catch (const StoreError& error) {
            faultvfs::disarm();
            ASSERT_TRUE(faultvfs::fired()) << error.what();
            const bool full =
                failure == Failure::DiskFull && error.kind() == StoreError::Kind::DiskFull;
            EXPECT_TRUE(full || error.kind() == StoreError::Kind::IoError) << error.what();
            EXPECT_NE(std::string(error.what()).find(book().string()), std::string::npos);
            EXPECT_TRUE(data.isOpen());
            EXPECT_EQ(recordset.Fields(), shown);
            const auto rows = soundRows();
            if (error.operation() == StoreError::Operation::Save) {
                // The save did not happen, and the card is as it was.
                EXPECT_EQ(rows, before) << error.what();
                EXPECT_EQ(recordset.position(), position);
            } else {
                // The save went through; the move's reading failed after it.
                EXPECT_EQ(error.operation(), StoreError::Operation::Read) << error.what();
                EXPECT_EQ(rows, after) << error.what();
                EXPECT_TRUE(recordset.changed().none());
                EXPECT_EQ(recordset.position(), store::Recordset::Position::OnRow);
            }

            EXPECT_NO_THROW(point.leave(data)) << "the retry failed";
        }
        faultvfs::disarm();
        reached = faultvfs::fired();
        if (reached) ++faultsInjected;
        EXPECT_EQ(soundRows(), after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SavePoints, InjectedFault,
    testing::Combine(testing::Values(EditedCard::Stored, EditedCard::New),
                     testing::ValuesIn(savePoints()),
                     testing::Values(Failure::IoError, Failure::DiskFull)),
    [](const testing::TestParamInfo<std::tuple<EditedCard, SavePoint, Failure>>& info) {
        return name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name +
               (std::get<2>(info.param) == Failure::DiskFull ? "_DiskFull" : "_IoError");
    });

}  // namespace
