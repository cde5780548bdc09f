/*
 * Converts test cards of QString values to store::AddressRecord rows and back, and hands the
 * making and reading of book files to the builder in Books.h. Each call into that builder runs
 * inside orStop, so a thrown std::exception ends the test program with its message instead of
 * reaching the test. ExclusiveLock opens its own SqlFile on the book and begins an exclusive
 * transaction. Its release, which the destructor also calls, rolls that transaction back and drops
 * the file.
 */
#include "tests/support/Cards.h"

#include <QtGlobal>
#include <exception>

#include "tests/support/Books.h"

namespace testsupport {
namespace {

std::filesystem::path path(const QString& file) { return file.toStdString(); }

// A book that cannot be made or read is a broken test machine, not a failure
// of the window: stop at once with the reason.
template <typename Action>
auto orStop(Action&& action) {
    try {
        // orStop returns whatever the action returns, void included; qFatal does not return, so
        // the catch branch needs no value.
        return action();
    } catch (const std::exception& error) {
        qFatal("%s", error.what());
    }
}

store::AddressRecord record(const Card& card) {
    store::AddressRecord record;
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        // QStringList::value gives an empty string past the end, so a short card fills its
        // remaining fields with empty text, and entries beyond kFieldCount are dropped.
        record.values[i] = card.value(static_cast<qsizetype>(i)).toStdString();
    }
    return record;
}

Card fromRecord(const store::AddressRecord& record) {
    Card card;
    for (const auto& value : record.values) card.append(QString::fromStdString(value));
    return card;
}

}  // namespace

Card sampleCard(int n) {
    // For n = 3 the name is "Card 3" and the third field, Work, is "555-0101 x3".
    const QString k = QString::number(n);
    return {"Card " + k,
            k + " High Street\r\nSpringfield",
            "555-0101 x" + k,
            "555-0102 x" + k,
            "555-0103 x" + k,
            "card" + k + "@mail.example",
            "www.card" + k + ".example",
            "Note " + k + "\r\nsecond line"};
}

Card onScreen(Card card) {
    for (QString& value : card) value.replace("\r\n", "\n");
    return card;
}

void makeDatabase(const QString& file, const QString& sql) {
    orStop([&] { makeDatabase(path(file), sql.toStdString()); });
}

void makeBook(const QString& file, const QList<Card>& cards) {
    std::vector<store::AddressRecord> rows;
    for (const Card& card : cards) rows.push_back(record(card));
    orStop([&] { makeBook(path(file), rows); });
}

void makeBook(const QString& file, int count) {
    QList<Card> cards;
    for (int n = 1; n <= count; ++n) cards.append(sampleCard(n));
    makeBook(file, cards);
}

QList<Card> readBook(const QString& file) {
    return orStop([&] {
        QList<Card> cards;
        for (const auto& row : SqlFile(path(file)).rows()) cards.append(fromRecord(row));
        return cards;
    });
}

QStringList readNames(const QString& file) {
    QStringList names;
    for (const Card& card : readBook(file)) names.append(card.first());
    return names;
}

ExclusiveLock::ExclusiveLock(const QString& file)
    : book_(orStop([&] { return std::make_unique<SqlFile>(path(file)); })) {
    orStop([&] { book_->exec("BEGIN EXCLUSIVE"); });
}

ExclusiveLock::~ExclusiveLock() { release(); }

void ExclusiveLock::release() {
    // Lets release run twice, as an explicit release followed by the destructor does.
    if (!book_) return;
    orStop([&] { book_->exec("ROLLBACK"); });
    book_.reset();
}

}  // namespace testsupport
