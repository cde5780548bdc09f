// Saves that fail for real: another connection holds the file locked past the
// busy timeout, or has deleted the card. The edits and the position stay, the
// operation that asked for the save does not happen, and a retry succeeds.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <tuple>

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
using store::StoreError;

const DataSource::Options kShortWait{std::chrono::milliseconds(100)};

// How another connection keeps the save from finishing.
struct Lock {
    std::string name;
    std::string sql;  // rolled back to release the lock
};

const Lock kLocks[] = {
    // Held before the save starts: BEGIN IMMEDIATE cannot get the write lock.
    {"WriterLock", "BEGIN EXCLUSIVE"},
    // A reader's lock: the save gets as far as COMMIT, which cannot finish.
    {"ReaderLock", R"(BEGIN; SELECT count(*) FROM "Address")"},
};

class FailedSave : public testing::Test {
protected:
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    // Runs the save point, which must fail with the given kind of error.
    void expectFailure(const SavePoint& point, DataSource& data, StoreError::Kind kind) {
        try {
            point.leave(data);
            ADD_FAILURE() << point.name << " did not fail";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.operation(), StoreError::Operation::Save);
            EXPECT_EQ(error.kind(), kind);
            EXPECT_EQ(error.file(), book().string());
            EXPECT_NE(std::string(error.what()).find(book().string()), std::string::npos)
                << error.what();
        }
    }

    TempFolder folder_;
};

class FailedSaveUnderLock
    : public FailedSave,
      public testing::WithParamInterface<std::tuple<Lock, EditedCard, SavePoint>> {};

TEST_P(FailedSaveUnderLock, KeepsTheEditsAndThePositionAndCanBeRetried) {
    const auto& [lock, card, point] = GetParam();
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book(), kShortWait);
    auto& recordset = data.Recordset();
    Recorder recorder(recordset);
    recordset.setListener(&recorder);
    editCard(recordset, card);
    const auto position = recordset.position();
    const auto shown = recordset.Fields();
    const auto changed = recordset.changed();
    SqlFile other(book());
    other.exec(lock.sql);
    recorder.events.clear();

    expectFailure(point, data, StoreError::Kind::Busy);

    EXPECT_TRUE(data.isOpen());
    EXPECT_EQ(recordset.position(), position);
    EXPECT_EQ(recordset.Fields(), shown);
    EXPECT_EQ(recordset.changed(), changed);
    EXPECT_EQ(recorder.events, Events{"Validate"});
    other.exec("ROLLBACK");
    EXPECT_EQ(other.rows(), cards(5));

    point.leave(data);

    EXPECT_EQ(other.rows(), rowsAfterSave(card));
    recordset.setListener(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    SavePoints, FailedSaveUnderLock,
    testing::Combine(testing::ValuesIn(kLocks),
                     testing::Values(EditedCard::Stored, EditedCard::New),
                     testing::ValuesIn(savePoints())),
    [](const testing::TestParamInfo<std::tuple<Lock, EditedCard, SavePoint>>& info) {
        return std::get<0>(info.param).name + "_" + name(std::get<1>(info.param)) + "_" +
               std::get<2>(info.param).name;
    });

class FailedSaveOfDeletedCard : public FailedSave, public testing::WithParamInterface<SavePoint> {};

TEST_P(FailedSaveOfDeletedCard, KeepsTheText) {
    const auto& point = GetParam();
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book(), kShortWait);
    auto& recordset = data.Recordset();
    editCard(recordset, EditedCard::Stored);
    const auto shown = recordset.Fields();
    SqlFile other(book());
    other.exec(R"(DELETE FROM "Address" WHERE "Name" = 'Card 2')");

    expectFailure(point, data, StoreError::Kind::CardDeleted);

    EXPECT_TRUE(data.isOpen());
    EXPECT_EQ(recordset.position(), store::Recordset::Position::OnRow);
    EXPECT_EQ(recordset.Fields(), shown);
    auto remaining = cards(5);
    remaining.erase(remaining.begin() + 2);
    EXPECT_EQ(other.rows(), remaining);

    data.Close(DataSource::Unsaved::Discard);

    EXPECT_FALSE(data.isOpen());
    EXPECT_EQ(other.rows(), remaining);
}

INSTANTIATE_TEST_SUITE_P(SavePoints, FailedSaveOfDeletedCard, testing::ValuesIn(savePoints()),
                         [](const testing::TestParamInfo<SavePoint>& info) {
                             return info.param.name;
                         });

// After another program deleted the card, the user chooses: its text kept as
// a new card is inserted by the next move, which then runs from that new,
// last row; let go, it is gone and the move runs from where it stood.
class DeletedCardChoice : public FailedSave {
protected:
    void SetUp() override {
        makeBook(book(), cards(5));
        data.open(book(), kShortWait);
        editCard(data.Recordset(), EditedCard::Stored);
        shown = data.Recordset().Fields();
        SqlFile(book()).exec(R"(DELETE FROM "Address" WHERE "Name" = 'Card 2')");
        EXPECT_THROW(data.Recordset().MoveNext(), StoreError);
        remaining = cards(5);
        remaining.erase(remaining.begin() + 2);
    }

    DataSource data;
    store::AddressRecord shown;
    std::vector<store::AddressRecord> remaining;
};

TEST_F(DeletedCardChoice, KeptAsNewCardIsInsertedByTheNextMove) {
    data.Recordset().KeepAsNewCard();
    data.Recordset().MoveNext();

    auto expected = remaining;
    expected.push_back(shown);
    EXPECT_EQ(SqlFile(book()).rows(), expected);
    EXPECT_TRUE(data.Recordset().EOF_());
}

TEST_F(DeletedCardChoice, LetGoTheNextMoveGoesOnFromWhereItStood) {
    data.Recordset().Delete();
    data.Recordset().MoveNext();

    EXPECT_EQ(data.Recordset().Fields(), cards(5)[3]);
    EXPECT_EQ(SqlFile(book()).rows(), remaining);
}

// The one test here whose save succeeds: a lock shorter than the default
// busy timeout is waited out instead of reported.
class ShortLock : public FailedSave {};

TEST_F(ShortLock, IsWaitedOut) {
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    recordset.SetField(Field::Name, "Edited");
    std::promise<void> locked;
    std::thread holder([&] {
        SqlFile other(book());
        other.exec("BEGIN EXCLUSIVE");
        locked.set_value();
        // Holds the lock for a moment while the store is saving.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.exec("ROLLBACK");
    });
    locked.get_future().wait();

    EXPECT_NO_THROW(recordset.MoveNext());

    holder.join();
    EXPECT_EQ(SqlFile(book()).rows()[0][Field::Name], "Edited");
}

}  // namespace
