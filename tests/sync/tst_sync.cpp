// A book and a vdir synced twice, with changes on either side in between:
// deletions, edits against deletions, and a sync with nothing to do.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "book/DeletedCards.h"
#include "book/MakeAddressBook.h"
#include "sync/CardFolder.h"
#include "sync/SyncError.h"
#include "sync/Synchronizer.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder holding book.mdb and a vdir named contacts, with Ann (Work 1) and Bob (Work
// 2) in the book under the UIDs ann and bob. Each helper that touches the book opens its own
// SQLite connection and closes it before returning, so no connection is open while syncBook runs.
class Pair {
public:
    // folder_ is declared before book_ and vdir_, so it is built first, and its path exists when
    // these two are derived from it.
    Pair() : book_(folder_.path() / "book.mdb"), vdir_(folder_.path() / "contacts") {
        fs::create_directory(vdir_);
        book::makeAddressBook(book_, 0);
        // With the UIDs ann and bob the files become ann.vcf and bob.vcf, the names file() builds.
        sql("INSERT INTO Address (UID, Name, Work) VALUES ('ann', 'Ann', '1'), ('bob', 'Bob', "
            "'2')");
    }

    const fs::path& book() const { return book_; }
    const fs::path& vdir() const { return vdir_; }
    cardsync::Summary sync() { return cardsync::syncBook(book_, vdir_); }

    // An ASSERT here returns from sql alone; the calling test carries on with the failure
    // recorded.
    void sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(book_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int code = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
        // The message is copied before sqlite3_free releases it; error stays null when the
        // statement succeeds.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        // Closed before the assertion, which could otherwise return with the connection still
        // open.
        sqlite3_close(db);
        ASSERT_EQ(code, SQLITE_OK) << message;
    }

    // The bytes of one value, as the book holds them.
    std::string value(const std::string& column, const std::string& uid) {
        sqlite3* db = nullptr;
        sqlite3_open(book_.c_str(), &db);
        sqlite3_stmt* select = nullptr;
        // The column name goes into the SQL text, while the UID is bound as a parameter.
        sqlite3_prepare_v2(db, ("SELECT " + column + " FROM Address WHERE UID = ?1").c_str(), -1,
                           &select, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the UID.
        sqlite3_bind_text(select, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        std::string bytes;
        if (sqlite3_step(select) == SQLITE_ROW) {
            // Read as a blob, so the bytes come back as stored with no UTF-8 handling; when no row
            // matches, the result is an empty string.
            bytes.assign(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        return bytes;
    }

    // Name -> Work of every card in the book.
    std::map<std::string, std::string> cards() {
        sqlite3* db = nullptr;
        sqlite3_open(book_.c_str(), &db);
        sqlite3_stmt* select = nullptr;
        // coalesce reads a NULL Work as '', which is how cards without a Work appear, such as
        // {"Bob", ""} in the odd-table cases.
        sqlite3_prepare_v2(db, "SELECT Name, coalesce(Work, '') FROM Address", -1, &select,
                           nullptr);
        std::map<std::string, std::string> cards;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Keyed by Name: two rows with one Name leave a single entry, holding the Work of the
            // row stepped last.
            cards[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        return cards;
    }

    // uid + ".vcf" matches the synchronizer's file name only for UIDs it keeps as they are, such
    // as ann, bob and phone-1.
    fs::path file(const std::string& uid) const { return vdir_ / (uid + ".vcf"); }
    std::string read(const std::string& uid) const {
        std::ifstream in(file(uid), std::ios::binary);
        // Binary mode keeps the CR LF line ends of the card files intact.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Edits a card file as vdirsyncer would: a new file renamed over it.
    void write(const std::string& uid, const std::string& text) const {
        // The temporary name begins with a dot and has no .vcf ending.
        const fs::path temporary = vdir_ / ".edit.tmp";
        std::ofstream(temporary, std::ios::binary) << text;
        // The rename puts a new file in place in one step, so the file is a new one even when its
        // text is the same.
        fs::rename(temporary, file(uid));
    }
    void replaceInFile(const std::string& uid, const std::string& from, const std::string& to) {
        // Replaces the first match only; when there is no match, the ASSERT returns without
        // writing anything.
        std::string text = read(uid);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        write(uid, text.replace(at, from.size(), to));
    }

private:
    testsupport::TempFolder folder_;
    fs::path book_;
    fs::path vdir_;
};

struct ChangeCase {
    const char* what;
    std::function<void(Pair&)> change;
    std::map<std::string, std::string> expectedCards;
    bool annFileExists;
};

class SyncChangesTest : public testing::TestWithParam<ChangeCase> {};

// The first sync writes ann.vcf and bob.vcf and records their state. The change then comes in
// between, and the second sync must carry it over without problems. A third sync must count
// nothing added, changed or deleted on either side.
TEST_P(SyncChangesTest, SecondSyncCarriesTheChangeOver) {
    const auto& c = GetParam();
    Pair pair;
    pair.sync();
    ASSERT_TRUE(fs::exists(pair.file("ann")));
    c.change(pair);
    const auto summary = pair.sync();
    // The text after << is built only when the expectation fails, so front() is reached only when
    // there is a problem to show.
    EXPECT_TRUE(summary.problems.empty()) << summary.problems.front();
    EXPECT_EQ(pair.cards(), c.expectedCards) << c.what;
    EXPECT_EQ(fs::exists(pair.file("ann")), c.annFileExists) << c.what;
    // A third sync finds both sides in step.
    const auto again = pair.sync();
    EXPECT_EQ(again.book.added + again.book.changed + again.book.deleted + again.folder.added +
                  again.folder.changed + again.folder.deleted,
              0)
        << c.what;
}

// Seven changes made between two syncs, each with the Name -> Work map the book must hold
// afterwards and whether ann.vcf must still exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncChangesTest,
    testing::Values(ChangeCase{"deleted in the book, unchanged file: deleted on both",
                               [](Pair& p) { p.sql("DELETE FROM Address WHERE UID = 'ann'"); },
                               {{"Bob", "2"}},
                               false},
                    ChangeCase{"file deleted, unchanged card: deleted on both",
                               [](Pair& p) { fs::remove(p.file("ann")); },
                               {{"Bob", "2"}},
                               false},
                    ChangeCase{"deleted in the book, edited in the file: the card comes back",
                               [](Pair& p) {
                                   p.sql("DELETE FROM Address WHERE UID = 'ann'");
                                   // Work 1 becomes 11 in the file after the card has left the
                                   // book; the edit wins, so Ann returns with 11.
                                   p.replaceInFile("ann", ":1\r\n", ":11\r\n");
                               },
                               {{"Ann", "11"}, {"Bob", "2"}},
                               true},
                    ChangeCase{"file deleted, card edited in the book: the file comes back",
                               [](Pair& p) {
                                   fs::remove(p.file("ann"));
                                   // The file is gone while Work changes to 12 in the book; the
                                   // edit wins, and ann.vcf is written again.
                                   p.sql("UPDATE Address SET Work = '12' WHERE UID = 'ann'");
                               },
                               {{"Ann", "12"}, {"Bob", "2"}},
                               true},
                    ChangeCase{"a file rewritten with the same content changes nothing",
                               [](Pair& p) { p.write("ann", p.read("ann")); },
                               {{"Ann", "1"}, {"Bob", "2"}},
                               true},
                    ChangeCase{"a new file without a UID comes in under its file name",
                               [](Pair& p) {
                                   // The file carl.vcf has no UID line; Carl must arrive with Work
                                   // 3, taken from the TEL line typed work.
                                   p.write("carl",
                                           "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Carl\r\n"
                                           "TEL;TYPE=work:3\r\nEND:VCARD\r\n");
                               },
                               {{"Ann", "1"}, {"Bob", "2"}, {"Carl", "3"}},
                               true},
                    ChangeCase{"a temporary file left by a killed sync is removed",
                               [](Pair& p) {
                                   // The name follows the pattern of the synchronizer's temporary
                                   // files, and the text is only a card's first line. The cards
                                   // must stay as they are, with no problem reported.
                                   std::ofstream(p.vdir() / ".corvello-sync-1-0.tmp")
                                       << "BEGIN:VCARD\r\n";
                               },
                               {{"Ann", "1"}, {"Bob", "2"}},
                               true}),
    [](const testing::TestParamInfo<ChangeCase>& info) {
        // Named by index, as the descriptions are not valid test names.
        return "Case" + std::to_string(info.index);
    });

// A card the phone deleted is kept in the book; brought back, it is a card
// like any other, and the next sync sends it to the phone again.
TEST(SyncRestoreTest, ACardBroughtBackGoesToThePhoneAgain) {
    // Ann's file is removed after the first sync, so the second sync deletes Ann from the book.
    // restoreDeletedCards then brings her back, and the third sync writes her file again as a new
    // one.
    Pair pair;
    pair.sync();
    fs::remove(pair.file("ann"));
    ASSERT_EQ(pair.sync().book.deleted, 1);

    const auto restored = book::restoreDeletedCards(pair.book(), {"ann"});
    EXPECT_EQ(restored.restored, 1u);
    EXPECT_EQ(pair.sync().folder.added, 1);

    // The restored card carries its old Work, and a further sync adds and deletes nothing on
    // either side.
    EXPECT_EQ(pair.cards(), (std::map<std::string, std::string>{{"Ann", "1"}, {"Bob", "2"}}));
    EXPECT_NE(pair.read("ann").find("FN:Ann"), std::string::npos) << pair.read("ann");
    const auto again = pair.sync();
    EXPECT_EQ(again.book.added + again.book.deleted + again.folder.added + again.folder.deleted, 0);
}

// Tables of other programs, whose rules keep one phone card out of the book:
// that card is named, its file kept, and the other cards synced, this time
// and the next.
struct OddTableCase {
    const char* what;
    const char* table;
    const char* said;  // in the message that names the card
};

class OddTableTest : public testing::TestWithParam<OddTableCase> {};

TEST_P(OddTableTest, CardTheBookKeepsOutIsNamedAndItsFileKept) {
    const auto& c = GetParam();
    Pair pair;
    // None of these tables has a UID column, and Bob is inserted with only a Name and an Email.
    pair.sql(std::string("DROP TABLE Address; ") + c.table +
             "; INSERT INTO Address (Name, Email) VALUES ('Bob', 'bob@example.org')");
    pair.write("phone-1",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nFN:Robert\r\n"
               "EMAIL:bob@example.org\r\nEND:VCARD\r\n");
    pair.write("phone-2",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-2\r\nFN:Carl\r\n"
               "EMAIL:carl@example.org\r\nEND:VCARD\r\n");
    // Two runs: the refusal must repeat with the same message, while Carl is added only on the
    // first run.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(std::string(c.what) + ", sync " + std::to_string(run));
        cardsync::Summary summary;
        // ASSERT_NO_THROW ends the test at once if the sync throws instead of naming the card.
        ASSERT_NO_THROW(summary = pair.sync());
        ASSERT_EQ(summary.problems.size(), 1u);
        EXPECT_NE(summary.problems[0].find("\"Robert\""), std::string::npos) << summary.problems[0];
        EXPECT_NE(summary.problems[0].find(c.said), std::string::npos) << summary.problems[0];
        EXPECT_EQ(summary.book.added, run == 1 ? 1 : 0);
        // Robert's file stays in the folder, though his card never reaches the book.
        EXPECT_TRUE(fs::exists(pair.file("phone-1")));
        // Work is empty for both, since neither Bob's row nor the phone cards carry a telephone
        // number.
        EXPECT_EQ(pair.cards(), (std::map<std::string, std::string>{{"Bob", ""}, {"Carl", ""}}));
    }
}

// Four tables, each with an ID column and a different rule on Email, and the phrase the problem
// must use for each.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddTableTest,
    testing::Values(
        OddTableCase{"a plain UNIQUE column",
                     "CREATE TABLE Address (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                     "Address TEXT, Work TEXT, Home TEXT, Fax TEXT, Email TEXT UNIQUE, "
                     "Website TEXT, Other TEXT)",
                     "UNIQUE constraint failed"},
        OddTableCase{"UNIQUE ... ON CONFLICT IGNORE",
                     "CREATE TABLE Address (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                     "Address TEXT, Work TEXT, Home TEXT, Fax TEXT, "
                     "Email TEXT UNIQUE ON CONFLICT IGNORE, Website TEXT, Other TEXT)",
                     "dropped it"},
        OddTableCase{"a trigger that ignores the row",
                     "CREATE TABLE Address (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                     "Address TEXT, Work TEXT, Home TEXT, Fax TEXT, Email TEXT, Website TEXT, "
                     "Other TEXT); CREATE TRIGGER keep_out BEFORE INSERT ON Address "
                     "WHEN NEW.Email IN (SELECT Email FROM Address) "
                     "BEGIN SELECT RAISE(IGNORE); END",
                     "dropped it"},
        OddTableCase{"UNIQUE ... ON CONFLICT REPLACE, which would remove the book's card",
                     "CREATE TABLE Address (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                     "Address TEXT, Work TEXT, Home TEXT, Fax TEXT, "
                     "Email TEXT UNIQUE ON CONFLICT REPLACE, Website TEXT, Other TEXT)",
                     "removed another card"}),
    [](const testing::TestParamInfo<OddTableCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// A column named "rowid", one value on every card: each card is still a card
// of its own, on both sides, and a second sync finds nothing to do.
TEST(SyncTest, AColumnNamedRowidDoesNotJoinCards) {
    // Three rows share the value '1' in a declared column named rowid, which SQLite lets that name
    // refer to in place of its built-in row id. Three phone cards come in beside them.
    Pair pair;
    pair.sql(
        "DROP TABLE Address; CREATE TABLE Address (rowid TEXT, Name TEXT, Address TEXT, "
        "Work TEXT, Home TEXT, Fax TEXT, Email TEXT, Website TEXT, Other TEXT); "
        "INSERT INTO Address (rowid, Name, Work) VALUES ('1', 'Ann', '1'), ('1', 'Bob', '2'), "
        "('1', 'Cid', '3')");
    // The files are Dee.vcf, Eve.vcf and Fay.vcf, each with a UID equal to its name.
    for (const char* name : {"Dee", "Eve", "Fay"}) {
        pair.write(name, std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + name +
                             "\r\nFN:" + name + "\r\nEND:VCARD\r\n");
    }
    const auto first = pair.sync();
    // The three phone cards go into the book and the book's three go out as files, giving 3 + 3 =
    // 6 of each.
    EXPECT_EQ(first.book.added, 3);
    EXPECT_EQ(first.folder.added, 3);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(pair.vdir())) {
        // A bool adds 1 for each entry ending in .vcf and 0 for anything else.
        files += entry.path().extension() == ".vcf";
    }
    EXPECT_EQ(files, 6u);
    EXPECT_EQ(pair.cards().size(), 6u);
    // The second sync may add, change or delete nothing on either side, and the book must still
    // hold six cards.
    const auto second = pair.sync();
    EXPECT_EQ(second.book.added + second.book.changed + second.book.deleted, 0);
    EXPECT_EQ(second.folder.added + second.folder.changed + second.folder.deleted, 0);
    EXPECT_EQ(pair.cards().size(), 6u);
}

// A Name stored with a stray byte that is not UTF-8 keeps its bytes: the file
// gets U+FFFD for that byte alone, no sync counts the card as changed, and an
// edit on the phone of another field leaves the Name alone.
TEST(SyncTest, ValueThatIsNotUtf8IsNeverRewritten) {
    // The bytes of a Name with one stray byte that is not UTF-8, as the test expects to read them
    // back from the book.
    const std::string stray = "Zo\xC3\xAB Caff\xE9";
    Pair pair;
    // The hex literal is cast to TEXT, so SQLite stores its bytes without conversion; the next
    // line checks that they equal stray.
    pair.sql("UPDATE Address SET Name = CAST(X'5A6FC3AB2043616666E9' AS TEXT) WHERE UID = 'ann'");
    ASSERT_EQ(pair.value("Name", "ann"), stray);
    const auto first = pair.sync();
    EXPECT_EQ(first.book.changed, 0);
    // The file shows U+FFFD, encoded as EF BF BD, in place of the last byte only; the rest of the
    // Name is written as the book holds it.
    EXPECT_NE(pair.read("ann").find("FN:Zo\xC3\xAB Caff\xEF\xBF\xBD\r\n"), std::string::npos)
        << pair.read("ann");
    const auto second = pair.sync();
    EXPECT_EQ(second.book.changed + second.folder.changed, 0);
    // Work 1 becomes 11 on the phone. The book must take the new Work without a conflict and keep
    // the Name's bytes untouched.
    pair.replaceInFile("ann", ":1\r\n", ":11\r\n");
    const auto third = pair.sync();
    EXPECT_EQ(third.book.changed, 1);
    EXPECT_EQ(third.conflicts, 0);
    EXPECT_EQ(pair.value("Name", "ann"), stray);
    EXPECT_EQ(pair.value("Work", "ann"), "11");
}

// After a first sync, all files are dated ten seconds back, and a second sync records their
// stamps. ann.vcf is then overwritten in place with as many x characters as it held, and its date
// is put back, so its stamp looks unchanged. The third sync must report no problem and leave the
// book file's write time as it was.
TEST(SyncTest, NothingChangedReadsAndWritesNothing) {
    Pair pair;
    pair.sync();
    // Stamps of files written in the last two seconds are not trusted; a
    // sync after that settles them.
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(10);
    for (const auto& entry : fs::directory_iterator(pair.vdir())) {
        fs::last_write_time(entry.path(), old);
    }
    pair.sync();
    const auto bookTime = fs::last_write_time(pair.book());
    // The same stamp over garbage (same size, same inode, time put back):
    // a sync that read the file would name it as unreadable.
    const std::string text = pair.read("ann");
    // Opening with in and out together does not truncate, so the write replaces the bytes in the
    // same file at the same length.
    std::fstream(pair.file("ann"), std::ios::in | std::ios::out | std::ios::binary)
        << std::string(text.size(), 'x');
    fs::last_write_time(pair.file("ann"), old);
    const auto summary = pair.sync();
    EXPECT_TRUE(summary.problems.empty()) << summary.problems.front();
    EXPECT_EQ(summary.book.changed + summary.book.deleted, 0);
    // An unchanged write time shows that the sync wrote nothing to the book.
    EXPECT_EQ(fs::last_write_time(pair.book()), bookTime);
}

// Files dated in the future (another machine's clock) settle by content: the
// second sync finds them as recorded, and from then on they are not read.
TEST(SyncTest, FilesFromTheFutureSettle) {
    // Files are dated an hour ahead. The first sync after that compares their content with the
    // recorded state, and the next one finds them as recorded. Garbage put under the same stamp
    // must then go unread.
    Pair pair;
    pair.sync();
    const auto future = fs::file_time_type::clock::now() + std::chrono::hours(1);
    for (const auto& entry : fs::directory_iterator(pair.vdir())) {
        fs::last_write_time(entry.path(), future);
    }
    pair.sync();
    pair.sync();
    // The same stamp over garbage: a sync that read the file would name it.
    const std::string text = pair.read("ann");
    std::fstream(pair.file("ann"), std::ios::in | std::ios::out | std::ios::binary)
        << std::string(text.size(), 'x');
    fs::last_write_time(pair.file("ann"), future);
    const auto summary = pair.sync();
    EXPECT_TRUE(summary.problems.empty()) << summary.problems.front();
}

// Entries that lead nowhere are named and skipped, and the rest syncs; names
// like our temporary files are removed only when they are files of ours.
TEST(SyncTest, OddEntriesAreSkippedAndTheRestSyncs) {
    // The vdir gets a dangling symbolic link, a link to itself, and a directory and a link whose
    // names begin like the synchronizer's temporary files. A file beside the vdir is what that
    // last link reaches.
    Pair pair;
    const fs::path outside = pair.vdir().parent_path() / "outside.txt";
    std::ofstream(outside) << "keep me";
    fs::create_symlink("missing.vcf", pair.vdir() / "dangling.vcf");
    // The relative target is resolved in the link's own folder, so loop.vcf points at itself.
    fs::create_symlink("loop.vcf", pair.vdir() / "loop.vcf");
    fs::create_directory(pair.vdir() / ".corvello-sync-folder");
    std::ofstream(pair.vdir() / ".corvello-sync-folder" / "inside") << "keep me";
    fs::create_symlink(outside, pair.vdir() / ".corvello-sync-link");

    const auto summary = pair.sync();

    // The two added files are those of Ann and Bob, and only the two .vcf links are named as
    // problems.
    EXPECT_EQ(summary.folder.added, 2);
    ASSERT_EQ(summary.problems.size(), 2u);
    const std::string problems = summary.problems[0] + "\n" + summary.problems[1];
    EXPECT_NE(problems.find("dangling.vcf\" skipped: it is a symbolic link to a file that does "
                            "not exist"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("loop.vcf\" skipped: it is a symbolic link that leads back"),
              std::string::npos)
        << problems;
    // The directory, its content, the link and the file it leads to all survive the sync.
    EXPECT_TRUE(fs::exists(pair.vdir() / ".corvello-sync-folder" / "inside"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(pair.vdir() / ".corvello-sync-link")));
    EXPECT_TRUE(fs::exists(outside));
}

// A card file larger than any card is named and skipped unread.
TEST(SyncTest, HugeCardFileIsSkipped) {
    Pair pair;
    std::ofstream(pair.vdir() / "huge.vcf") << "BEGIN:VCARD\r\n";
    // 16 << 20 is 16 777 216 bytes, so the file ends one byte over the 16 MB limit; everything
    // after its first line reads as zero bytes.
    fs::resize_file(pair.vdir() / "huge.vcf", (std::uintmax_t{16} << 20) + 1);
    const auto summary = pair.sync();
    // Ann and Bob are still written out, and only huge.vcf is named.
    EXPECT_EQ(summary.folder.added, 2);
    ASSERT_EQ(summary.problems.size(), 1u);
    EXPECT_NE(summary.problems[0].find("huge.vcf\" skipped: the file is larger than the 16 MB a "
                                       "card may hold"),
              std::string::npos)
        << summary.problems[0];
}

// After a first sync, five files, each holding a card's first line, are put into the vdir. The
// expected listing keeps .corvello-syncing, .vdirsyncer-note and notes.txt beside the two card
// files, so only the other two names are removed.
TEST(SyncTest, TemporaryFilesOfAKilledSyncAreRemovedAndOtherFilesKept) {
    Pair pair;
    pair.sync();
    for (const char* name : {".corvello-sync-1-0.tmp", ".corvello-sync-q7Xw2LmP9aZk",
                             ".corvello-syncing", ".vdirsyncer-note", "notes.txt"}) {
        std::ofstream(pair.vdir() / name) << "BEGIN:VCARD\r\n";
    }
    pair.sync();
    EXPECT_EQ(testsupport::names(pair.vdir()),
              (std::vector<std::string>{".corvello-syncing", ".vdirsyncer-note", "ann.vcf",
                                        "bob.vcf", "notes.txt"}));
}

// Three refusals: a vdir that does not exist, a vdir that is a regular file, and a book that does
// not exist.
TEST(SyncTest, FolderThatIsMissingOrAFileIsRefused) {
    Pair pair;
    EXPECT_THROW(cardsync::syncBook(pair.book(), pair.vdir() / "missing"), cardsync::SyncError);
    EXPECT_THROW(cardsync::syncBook(pair.book(), pair.book()), cardsync::SyncError);
    EXPECT_THROW(cardsync::syncBook(pair.vdir() / "no-book.mdb", pair.vdir()), cardsync::SyncError);
}

struct NameCase {
    const char* uid;
    const char* name;  // nullptr: a hash of the UID
};

class FileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, SafeOnEveryFileSystem) {
    const auto name = cardsync::fileNameFor(GetParam().uid);
    if (GetParam().name) {
        EXPECT_EQ(name, GetParam().name);
    } else {
        // The hashed form is "card-" (5 characters), 16 hexadecimal digits and ".vcf" (4), 25 in
        // all. The search from index 5 must first stop at 21, the dot, so indices 5 to 20 are all
        // hexadecimal digits.
        EXPECT_TRUE(name.starts_with("card-") && name.ends_with(".vcf") && name.size() == 25 &&
                    name.find_first_not_of("0123456789abcdef", 5) == 21)
            << name;
    }
}

// Plain UIDs keep their text, and a urn:uuid: prefix is dropped; all the others are hashed,
// including the long and the empty UID.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameTest,
    testing::Values(
        NameCase{"phone-1", "phone-1.vcf"},
        NameCase{"urn:uuid:0f3c9a2e-1b2c-4d5e-8f90-123456789abc",
                 "0f3c9a2e-1b2c-4d5e-8f90-123456789abc.vcf"},
        NameCase{"A.b_C-9", "A.b_C-9.vcf"},
        // Slashes, colons, a leading dot, spaces, long or empty
        // UIDs: a hash.
        NameCase{"../../etc/passwd", nullptr}, NameCase{".hidden", nullptr},
        NameCase{"a:b", nullptr}, NameCase{"con aux", nullptr},
        NameCase{"0123456789012345678901234567890123456789012345678901234567890123456789", nullptr},
        NameCase{"", nullptr}));

}  // namespace
