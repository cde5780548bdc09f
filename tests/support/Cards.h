#pragma once

// The cards of test books as the windows' tests see them: QString values,
// made and read through the one book builder in Books.h.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

class SqlFile;

// One row of "Address": eight texts in column order (Name, Address, Work,
// Home, Fax, Email, Website, Other).
using Card = QStringList;

// What the eight fields show with no card to show.
inline const Card kEmptyCard(8);

// A card as the window's fields show it: line breaks as LF.
Card onScreen(Card card);

// Card number n of a test book: "Card n" as its name and a distinct value in
// every other field, with a CR LF line break in "Address" and "Other".
Card sampleCard(int n);

// Makes the book `file` holding `cards` in this order.
void makeBook(const QString& file, const QList<Card>& cards);
// Makes the book `file` holding sample cards 1 to count.
void makeBook(const QString& file, int count);
// Makes a database file and runs `sql` in it.
void makeDatabase(const QString& file, const QString& sql);

// The rows of "Address" in rowid order; NULL reads as empty text.
QList<Card> readBook(const QString& file);
// The names of the rows of "Address" in rowid order.
QStringList readNames(const QString& file);

// Another program holding the book's exclusive lock, so that the window's
// saves fail as busy until it is released.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const QString& file);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    void release();

private:
    std::unique_ptr<SqlFile> book_;
};

}  // namespace testsupport
