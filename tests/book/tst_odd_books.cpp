// The commands' doors over tables made by other programs: import writes all
// its cards or none and names the card a table refuses; export and query
// only read, whatever the book lacks; a failed import leaves the book byte
// for byte as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "book/ExportCards.h"
#include "book/ImportCards.h"
#include "book/QueryCards.h"
#include "store/StoreError.h"
#include "tests/support/Books.h"
#include "tests/support/OddTables.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string vcard(const std::string& uid, const std::string& name, const std::string& email) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nEMAIL:" + email +
           "\r\nEND:VCARD\r\n";
}

class OddBookTest : public testing::TestWithParam<OddTable> {
protected:
    void SetUp() override { makeOddBook(book_, GetParam()); }

    std::vector<std::string> namesInBook() {
        std::vector<std::string> names;
        for (const auto& row : SqlFile(book_).rows()) names.push_back(row[store::Field::Name]);
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
    fs::path source_ = folder_.path() / "in.vcf";
};

TEST_P(OddBookTest, ImportWritesEveryCardOrNone) {
    const auto& name = GetParam().name;
    // A new card, and one that repeats Bob's name with Cid's e-mail ("Ann",
    // whom a trigger keeps out, where there is such a trigger).
    writeText(source_, vcard("urn:uuid:eve", "Eve", "eve@example.org") +
                           vcard("urn:uuid:bob2", name == "IgnoringTrigger" ? "Ann" : "Bob",
                                 "cid@example.org"));
    const auto before = bytes(book_);
    const std::set<std::string> refusing = {
        "UniqueName",      "IgnoreName",       "ReplaceEmail",       "IgnoringTrigger",
        "DeletingTrigger", "UidOfAnotherType", "TablesNamedLikeOurs"};
    if (refusing.contains(name)) {
        try {
            book::importCards(source_, book_);
            FAIL() << "the import went through";
        } catch (const store::StoreError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(name == "UidOfAnotherType"      ? "\"UID\""
                                   : name == "TablesNamedLikeOurs" ? "Address_s"
                                   : name == "IgnoringTrigger"     ? "\"Ann\""
                                                                   : "\"Bob\""),
                      std::string::npos)
                << message;
        }
        EXPECT_EQ(bytes(book_), before) << "the book was changed";
        return;
    }
    const auto imported = book::importCards(source_, book_);
    EXPECT_EQ(imported.added, 2u);
    EXPECT_EQ(namesInBook(), (std::vector<std::string>{"Bob", "Bob", "Cid", "Dee", "Eve"}));

    // A second import that updates Eve changes Eve alone.
    writeText(source_, vcard("urn:uuid:eve", "Eve Changed", "eve@example.org"));
    const auto updated = book::importCards(source_, book_);
    EXPECT_EQ(updated.updated, 1u);
    EXPECT_EQ(namesInBook(), (std::vector<std::string>{"Bob", "Bob", "Cid", "Dee", "Eve Changed"}));
}

TEST_P(OddBookTest, ExportAndQueryOnlyRead) {
    const auto before = bytes(book_);
    const auto out = folder_.path() / "out.vcf";
    std::ostringstream ignored;
    const auto exported = book::exportCards(book_, out, book::ExportFormat::VCard4, ignored);
    EXPECT_EQ(exported.cards, 3u);
    std::set<std::string> uids;
    std::istringstream lines(bytes(out));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("UID:")) uids.insert(line);
    }
    EXPECT_EQ(uids.size(), 3u) << "two cards share a UID";

    std::vector<std::string> found;
    book::AddressQuery(book_).find(
        "CID", [&](const book::FoundAddress& address) { found.emplace_back(address.email); });
    EXPECT_EQ(found, std::vector<std::string>{"cid@example.org"});
    EXPECT_EQ(bytes(book_), before) << "a command that only reads changed the book";
}

INSTANTIATE_TEST_SUITE_P(Tables, OddBookTest, testing::ValuesIn(oddTables()),
                         [](const auto& info) { return info.param.name; });

// A source that breaks after its first card changes nothing, also in a book
// that has to be given UIDs and the search index first.
TEST(FailedImport, LeavesTheBookByteForByte) {
    TempFolder folder;
    const auto book = folder.path() / "Address.mdb";
    const auto source = folder.path() / "broken.vcf";
    makeBook(book, cards(3), Schema::Legacy);
    writeText(source, vcard("urn:uuid:a", "Ann", "ann@example.org") +
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nthis line has no colon\r\n");
    const auto before = bytes(book);
    EXPECT_ANY_THROW(book::importCards(source, book));
    EXPECT_EQ(bytes(book), before);
}

// A query answers while another program holds the book's write lock.
TEST(Query, AnswersUnderAnotherProgramsWriteLock) {
    TempFolder folder;
    const auto book = folder.path() / "Address.mdb";
    const auto source = folder.path() / "in.vcf";
    writeText(source, vcard("urn:uuid:a", "Ann Ålund", "ann@example.org"));
    book::importCards(source, book);
    SqlFile other(book);
    other.exec("UPDATE Address SET Name = 'Zoë Ålund'");
    other.exec("BEGIN IMMEDIATE; UPDATE Address SET Work = '1'");
    std::vector<std::string> found;
    book::AddressQuery(book).find(
        "zoe alund", [&](const book::FoundAddress& address) { found.emplace_back(address.name); });
    EXPECT_EQ(found, std::vector<std::string>{"Zoë Ålund"});
    other.exec("ROLLBACK");
}

}  // namespace
