// Opening a book: every file that is not a usable book gives a StoreError
// that names the file's full path and leaves nothing behind, and a book that
// cannot be written opens read-only and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "store/DataSource.h"
#include "tests/store/Recorder.h"
#include "tests/store/Unprivileged.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storetest;
using namespace testsupport;
using store::DataSource;
using store::Field;
using store::StoreError;
namespace fs = std::filesystem;

// True when the error's what() text contains the given text anywhere.
bool mentions(const StoreError& error, const std::string& text) {
    return std::string(error.what()).find(text) != std::string::npos;
}

// Makes the working folder that of the test while it lives.
class InFolder {
public:
    // previous_ is taken in the initializer, before the change, so the destructor can return to
    // it; copying is deleted so the folder is restored only once.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

// Keeps file names only, in a set, so two listings of a folder compare equal whatever order the
// iterator gives.
std::set<fs::path> contents(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

class OpenTest : public testing::Test {
protected:
    fs::path book() const { return folder_.path() / "Address.mdb"; }

    TempFolder folder_;
};

// The bare name is opened inside the folder, yet data.file(), read after leaving it, must still be
// the full path there, so the name is resolved when the book opens.
TEST_F(OpenTest, ResolvesTheBareNameInTheWorkingFolder) {
    makeBook(book(), cards(1));
    DataSource data;
    fs::path expected;
    {
        InFolder in(folder_.path());
        expected = fs::current_path() / "Address.mdb";
        data.open(store::kFileName);
    }
    EXPECT_EQ(data.file(), expected.string());
    EXPECT_FALSE(data.readOnly());
    EXPECT_EQ(data.Recordset().Fields(), card(0));
}

// The working folder is removed while it is current, so the bare name has no folder to resolve in.
TEST_F(OpenTest, ReportsARemovedWorkingFolderAsAStoreError) {
    const auto gone = folder_.path() / "gone";
    fs::create_directory(gone);
    DataSource data;
    try {
        // Its destructor runs during unwinding, before the catch, and puts the working folder
        // back.
        InFolder in(gone);
        fs::remove(gone);
        data.open(store::kFileName);
        // ADD_FAILURE rather than FAIL, so that isOpen() is still checked after an unexpected
        // open.
        ADD_FAILURE() << "the book opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.operation(), StoreError::Operation::Open);
        EXPECT_EQ(error.kind(), StoreError::Kind::FolderMissing) << error.what();
        EXPECT_TRUE(mentions(error, "current folder")) << error.what();
    }
    EXPECT_FALSE(data.isOpen());
}

// ---- Opening another book while one is open --------------------------------

class Reopen : public OpenTest {
protected:
    fs::path other() const { return folder_.path() / "Other.mdb"; }
};

// Opening another book while an edit is pending must save that edit into the first book, and the
// same listener must hear only one Validate and a Reposition to the new book's first card.
TEST_F(Reopen, SavesTheOpenBooksCardThenShowsTheNewBookToTheSameListener) {
    makeBook(book(), cards(2));
    makeBook(other(), {named("Other 0"), named("Other 1")});
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    Recorder recorder(recordset);
    recordset.setListener(&recorder);
    recordset.SetField(Field::Name, "Edited");

    data.open(other());

    EXPECT_EQ(recorder.events, (Events{"Validate", "Reposition:Other 0"}));
    auto rows = cards(2);
    rows[0][Field::Name] = "Edited";
    EXPECT_EQ(SqlFile(book()).rows(), rows);
    EXPECT_EQ(data.file(), other().string());
    // After the switch, edits go to the new book, and the first book's rows stay as they were
    // saved.
    recordset.MoveNext();
    recordset.SetField(Field::Name, "Other edited");
    data.Close();
    EXPECT_EQ(SqlFile(other()).rows(), (std::vector{named("Other 0"), named("Other edited")}));
    EXPECT_EQ(SqlFile(book()).rows(), rows);
    recordset.setListener(nullptr);
}

TEST_F(Reopen, StaysOnTheOpenBookWithItsEditWhenItsSaveFails) {
    makeBook(book(), cards(2));
    makeBook(other(), {named("Other 0")});
    DataSource data;
    // A 20 ms busy timeout makes the save fail quickly while another connection holds the book
    // locked.
    data.open(book(), {.busyTimeout = std::chrono::milliseconds(20)});
    auto& recordset = data.Recordset();
    recordset.SetField(Field::Name, "Edited");
    {
        SqlFile locker(book());
        // An exclusive lock from a second connection blocks the save that the second open needs,
        // so that open throws; the lock is rolled back before the book is read again.
        locker.exec("BEGIN EXCLUSIVE");
        EXPECT_THROW(data.open(other()), StoreError);
        locker.exec("ROLLBACK");
    }

    EXPECT_TRUE(data.isOpen());
    EXPECT_EQ(data.file(), book().string());
    EXPECT_EQ(recordset.Fields()[Field::Name], "Edited");
    data.Close();
    // Once the lock is gone, Close saves the edit that the failed switch kept.
    EXPECT_EQ(SqlFile(book()).rows()[0][Field::Name], "Edited");
}

// ---- Files that are not usable books ----------------------------------------

const char* const kEightColumns =
    R"("Name" TEXT, "Address" TEXT, "Work" TEXT, "Home" TEXT, "Fax" TEXT, "Email" TEXT,
       "Website" TEXT, "Other" TEXT)";

// One kind of file that open must refuse.
struct BadBook {
    std::string name;
    // Prepares whatever lies at the book's path; FileMissing makes nothing.
    std::function<void(const fs::path&)> make;
    StoreError::Kind kind;
    // An empty word matches any reason, since find of an empty string returns 0.
    std::string reasonNames;  // a word the reason must contain
};

const BadBook kBadBooks[] = {
    {"FileMissing", [](const fs::path&) {}, StoreError::Kind::FileMissing, ""},
    {"RandomBytes",
     [](const fs::path& file) {
         std::ofstream out(file, std::ios::binary);
         // A fixed seed, so each run writes the same 4096 bytes.
         std::mt19937 bytes(2);
         for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(bytes()));
     },
     StoreError::Kind::NotADatabase, ""},
    {"EmptyFile", [](const fs::path& file) { std::ofstream{file}; }, StoreError::Kind::NotADatabase,
     ""},
    {"Folder", [](const fs::path& file) { fs::create_directory(file); }, StoreError::Kind::NotAFile,
     ""},
    {"TableMissing",
     [](const fs::path& file) {
         // All eight columns are present, only under another table name, so it is the table that
         // is missing.
         makeDatabase(file, std::string(R"(CREATE TABLE "Contacts" ()") + kEightColumns + ")");
     },
     StoreError::Kind::TableMissing, "Address"},
    {"ColumnMissing",
     [](const fs::path& file) {
         // Seven columns: Website is the one left out.
         makeDatabase(file, R"(CREATE TABLE "Address" ("Name" TEXT, "Address" TEXT, "Work" TEXT,
                               "Home" TEXT, "Fax" TEXT, "Email" TEXT, "Other" TEXT))");
     },
     StoreError::Kind::ColumnMissing, "Website"},
    {"View",
     [](const fs::path& file) {
         // Address names a view over a table that has all eight columns.
         makeDatabase(file, std::string(R"(CREATE TABLE "People" ()") + kEightColumns +
                                R"(); CREATE VIEW "Address" AS SELECT * FROM "People")");
     },
     StoreError::Kind::TableUnusable, "view"},
    {"WithoutRowid",
     [](const fs::path& file) {
         // A table with every column, but with no rowid.
         makeDatabase(file, std::string(R"(CREATE TABLE "Address" ()") + kEightColumns +
                                R"(, PRIMARY KEY ("Name")) WITHOUT ROWID)");
     },
     StoreError::Kind::TableUnusable, "ROWID"},
};

class OpenBadBook : public OpenTest, public testing::WithParamInterface<BadBook> {};

TEST_P(OpenBadBook, FailsNamingTheFullPathAndCreatesNothing) {
    const auto& bad = GetParam();
    // The listing is taken after the bad file is made, so only files that open itself leaves
    // behind would differ.
    bad.make(book());
    const auto before = contents(folder_.path());
    DataSource data;
    fs::path expected;
    try {
        InFolder in(folder_.path());
        expected = fs::current_path() / "Address.mdb";
        data.open(store::kFileName);
        ADD_FAILURE() << "the book opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.operation(), StoreError::Operation::Open);
        EXPECT_EQ(error.kind(), bad.kind) << error.what();
        EXPECT_EQ(error.file(), expected.string());
        // The message must hold the full path in double quotes.
        EXPECT_TRUE(mentions(error, "\"" + expected.string() + "\"")) << error.what();
        EXPECT_NE(error.reason().find(bad.reasonNames), std::string::npos) << error.reason();
    }
    EXPECT_FALSE(data.isOpen());
    // Even after the failed open, the recordset reports both BOF and EOF and refuses an edit.
    EXPECT_TRUE(data.Recordset().BOF());
    EXPECT_TRUE(data.Recordset().EOF_());
    EXPECT_THROW(data.Recordset().SetField(Field::Name, "typed"), StoreError);
    EXPECT_EQ(contents(folder_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenBadBook, testing::ValuesIn(kBadBooks),
                         [](const testing::TestParamInfo<BadBook>& info) {
                             return info.param.name;
                         });

// ---- Books the user cannot write -------------------------------------------

struct Access {
    // file and folder are the permissions set on the book and on its folder; readOnly is what open
    // must then report.
    std::string name;
    fs::perms file;
    fs::perms folder;
    bool readOnly;
};

constexpr auto kReadAll = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kWriteAll =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
constexpr auto kEnterAll = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// Three cases, told apart by which of the book and its folder lacks write permission.
const Access kAccesses[] = {
    {"ReadOnlyFile", kReadAll, kReadAll | kWriteAll | kEnterAll, true},
    // The file could be written, but not the rollback journal beside it.
    {"ReadOnlyFolder", kReadAll | kWriteAll, kReadAll | kEnterAll, true},
    {"Writable", kReadAll | kWriteAll, kReadAll | kWriteAll | kEnterAll, false},
};

// Runs as another user, as root may write whatever the permissions say.
std::string checkAccess(const fs::path& book, bool readOnly) {
    // Write access is asked of both the file and its folder, matching the cases above.
    const bool canWrite =
        ::access(book.c_str(), W_OK) == 0 && ::access(book.parent_path().c_str(), W_OK) == 0;
    // For example, ReadOnlyFile expects readOnly to be true, so this user must not be able to
    // write; if the file system still allows it, the case cannot be tested and is reported.
    if (canWrite == readOnly) return "the file system does not set up the case";
    DataSource data;
    data.open(book);
    auto& recordset = data.Recordset();
    // to_string of the bool gives 1 or 0.
    if (data.readOnly() != readOnly) return "readOnly() is " + std::to_string(data.readOnly());
    if (recordset.Fields() != card(0)) return "the first card is not shown";
    recordset.MoveNext();
    if (recordset.Fields() != card(1)) return "MoveNext does not show the second card";
    // A writable book saves the edit of the second card on Close; the test then expects that edit
    // in the file.
    if (!readOnly) {
        recordset.SetField(Field::Name, "Edited");
        data.Close();
        return "";
    }
    // Each write must throw a ReadOnly StoreError that names the book; the first write that is
    // accepted or fails otherwise ends the check with its name.
    const std::pair<std::string, std::function<void()>> writes[] = {
        {"SetField", [&] { recordset.SetField(Field::Name, "Edited"); }},
        {"AddNew", [&] { recordset.AddNew(); }},
        {"Delete", [&] { recordset.Delete(); }},
    };
    for (const auto& [name, write] : writes) {
        try {
            write();
            return name + " was accepted";
        } catch (const StoreError& error) {
            if (error.kind() != StoreError::Kind::ReadOnly) return name + ": " + error.what();
            if (!mentions(error, book.string())) return name + ": no file in " + error.what();
        }
    }
    data.Close();
    return "";
}

class OpenWithAccess : public OpenTest, public testing::WithParamInterface<Access> {};

// Permissions are set by the test's own user before the check runs as another user.
TEST_P(OpenWithAccess, OpensReadOnlyExactlyWhenTheBookCannotBeWritten) {
    const auto& access = GetParam();
    makeBook(book(), cards(2));
    fs::permissions(book(), access.file);
    fs::permissions(folder_.path(), access.folder);

    // An empty report means each check inside passed.
    const auto report = runUnprivileged([&] { return checkAccess(book(), access.readOnly); });

    // Full owner access is given back before the book is read below.
    fs::permissions(folder_.path(), fs::perms::owner_all);
    fs::permissions(book(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(report, "");
    auto rows = cards(2);
    // Only the writable case changes a card: the second one, edited in checkAccess.
    if (!access.readOnly) rows[1][Field::Name] = "Edited";
    EXPECT_EQ(SqlFile(book()).rows(), rows);
}

INSTANTIATE_TEST_SUITE_P(Permissions, OpenWithAccess, testing::ValuesIn(kAccesses),
                         [](const testing::TestParamInfo<Access>& info) {
                             return info.param.name;
                         });

// The rollback journal goes beside the real file, so a link to a book in a
// folder the user cannot write opens read-only, though the link's folder is
// writable.
TEST_F(OpenTest, ALinkedBookOpensReadOnlyWhenTheRealFilesFolderCannotBeWritten) {
    // The real book sits in locked; the link takes the usual name in the test folder.
    const auto locked = folder_.path() / "locked";
    fs::create_directory(locked);
    makeBook(locked / "Real.mdb", cards(2));
    fs::create_symlink(locked / "Real.mdb", book());
    // The file itself is writable by all; only its folder is made read-only, while the link's
    // folder stays writable.
    fs::permissions(locked / "Real.mdb", kReadAll | kWriteAll);
    fs::permissions(locked, kReadAll | kEnterAll);
    fs::permissions(folder_.path(), kReadAll | kWriteAll | kEnterAll);

    const auto report = runUnprivileged([&]() -> std::string {
        // If the unprivileged user can still write to locked, the case cannot be tested.
        if (::access(locked.c_str(), W_OK) == 0) return "the file system does not set up the case";
        DataSource data;
        data.open(book());
        if (!data.readOnly()) return "the book opened for writing";
        if (data.Recordset().Fields() != card(0)) return "the first card is not shown";
        return "";
    });

    fs::permissions(folder_.path(), fs::perms::owner_all);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(report, "");
    // The book, read through the link, is unchanged.
    EXPECT_EQ(SqlFile(book()).rows(), cards(2));
}

}  // namespace
