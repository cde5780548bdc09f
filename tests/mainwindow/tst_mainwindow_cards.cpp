// The main window as the user pages, edits, adds, deletes and closes: what the
// fields show and what reaches the book.
#include <sqlite3.h>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// Sample cards in the order of `numbers`, for comparison with readBook's rows. For example, {1, 2,
// 4, 5} is the book after the third card is deleted.
QList<Card> sampleCards(const QList<int>& numbers) {
    QList<Card> cards;
    for (int n : numbers) cards.append(sampleCard(n));
    return cards;
}

// The bytes the first row holds in `column`, or what `sql` returns.
QByteArray query(const QString& file, const QString& sql) {
    // The book is opened read-only, so checking it never changes what a later check sees.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    // "(no row)" marks a query that failed or found no row, so that case differs from a stored
    // empty value.
    QByteArray bytes = "(no row)";
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &select, nullptr) == SQLITE_OK &&
        sqlite3_step(select) == SQLITE_ROW) {
        // The column is read as a blob, so the stored bytes come back with no text conversion. A
        // NULL value, such as group_concat over an empty table, gives a null pointer and 0 bytes,
        // that is an empty array.
        bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                           sqlite3_column_bytes(select, 0));
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no separate branch.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return bytes;
}

// `column` indexes the eight columns in card order: 0 is "Name", 2 is "Work", 7 is "Other". ORDER
// BY rowid LIMIT 1 selects the first card stored.
QByteArray storedBytes(const QString& file, int column) {
    static const char* const names[] = {"Name", "Address", "Work",    "Home",
                                        "Fax",  "Email",   "Website", "Other"};
    return query(
        file, QString(R"(SELECT "%1" FROM "Address" ORDER BY rowid LIMIT 1)").arg(names[column]));
}

// Characters that the text widgets would turn into others on the way in or
// out, each next to a line break of every kind a book may hold.
const QString kAwkward = QString::fromUtf16(
    u"\uFEFFno\u00A0break\u2028line\u2029para\r\r\ncr\rlf\ncrlf\r\nend\uFDD0x\uFDD1");

}  // namespace

// Unlike the About tests, init() makes no book, so each slot builds the book it needs in the fresh
// folder.
class TestCards : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp_data();
    void startUp();
    void opensOnlyTheBookItIsGiven();
    void recordCommands_data();
    void recordCommands();
    void editThenMoveSaves_data();
    void editThenMoveSaves();
    void multiLineTextKeepsItsLines_data();
    void multiLineTextKeepsItsLines();
    void untouchedCharactersStay_data();
    void untouchedCharactersStay();
    void fieldsNotEditedAreNotWritten();
    void closingSaves_data();
    void closingSaves();
    void addEmptiesTheCard();
    void typingIntoAnEmptyBookMakesACard();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestCards::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
}

// None of these paths may trouble the user with a message.
void TestCards::cleanup() {
    const QString texts = boxes_->texts();
    boxes_.reset();
    folder_.reset();
    QVERIFY2(texts.isEmpty(), qPrintable(texts));
}

// "shown" is the eight field texts expected on opening. An empty book must show kEmptyCard.
void TestCards::startUp_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<Card>("shown");

    QTest::newRow("five cards") << 5 << onScreen(sampleCard(1));
    QTest::newRow("empty book") << 0 << kEmptyCard;
}

// Both on five cards and on an empty book, the window must open with the focus on the name field,
// the name prompt in the status line, and every field editable.
void TestCards::startUp() {
    QFETCH(int, rows);
    QFETCH(Card, shown);
    makeBook(folder_->book(), rows);

    MainWindow window;

    QCOMPARE(window.card(), shown);
    QCOMPARE(window.focused(), "txtName");
    QCOMPARE(window.status(), "Input Name...");
    for (const QString& field : MainWindow::fields()) QVERIFY(!window.fieldReadOnly(field));
}

// Books of sample cards 1 to `rows`. After clicking the buttons of `clicks`
// the fields show card `shows` (0: empty fields) and the book holds `left`.
// Then a Delete probes the record set's flags: it deletes the shown card
// exactly when the cursor rests on it (neither BOF nor EOF), and does nothing
// when both flags are true.
// Constructing the window reads no book; openBook opens the one it names,
// wherever it is, and the book in the current folder stays untouched.
void TestCards::opensOnlyTheBookItIsGiven() {
    // The other book holds only card 7, so "Card 7" in the name field proves which book was read.
    makeBook(folder_->book(), 2);
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("Other.mdb");
    makeBook(other, {sampleCard(7)});

    // Form1 is built directly rather than through MainWindow, so no book is opened automatically.
    // The fields are taken by name before openBook, and each is checked through the property its
    // class has.
    Form1 form;
    QList<QWidget*> fields;
    for (const QString& name : MainWindow::fields()) fields.append(form.findChild<QWidget*>(name));
    for (QWidget* field : fields) {
        QVERIFY(field->property("readOnly").toBool());
        QCOMPARE(field->property(qobject_cast<QLineEdit*>(field) ? "text" : "plainText"), "");
    }

    // openBook takes a std::string path. Afterwards the fields must show that book and no longer
    // be read-only.
    form.openBook(other.toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.findChild<QLineEdit*>("txtName")->text(), "Card 7");
    QVERIFY(!fields.front()->property("readOnly").toBool());
}

void TestCards::recordCommands_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("shows");
    QTest::addColumn<QList<int>>("left");

    // The `left` lists are card numbers in stored order. 0 under `shows` means empty fields.
    const QList<int> none;
    const QList<int> one{1};
    const QList<int> five{1, 2, 3, 4, 5};

    QTest::newRow("empty: First") << 0 << QStringList{"cmdFirst"} << 0 << none;
    QTest::newRow("empty: Last") << 0 << QStringList{"cmdLast"} << 0 << none;
    QTest::newRow("empty: Previous") << 0 << QStringList{"cmdPrevious"} << 0 << none;
    QTest::newRow("empty: Next") << 0 << QStringList{"cmdNext"} << 0 << none;
    QTest::newRow("empty: Delete") << 0 << QStringList{"cmdDelete"} << 0 << none;
    QTest::newRow("empty: every command twice")
        << 0 << QStringList{"cmdNext",   "cmdPrevious", "cmdFirst", "cmdLast",     "cmdDelete",
                            "cmdDelete", "cmdLast",     "cmdFirst", "cmdPrevious", "cmdNext"}
        << 0 << none;

    QTest::newRow("one: First") << 1 << QStringList{"cmdFirst"} << 1 << one;
    QTest::newRow("one: Last") << 1 << QStringList{"cmdLast"} << 1 << one;
    QTest::newRow("one: Previous") << 1 << QStringList{"cmdPrevious"} << 1 << one;
    QTest::newRow("one: Next") << 1 << QStringList{"cmdNext"} << 1 << one;
    QTest::newRow("one: Delete") << 1 << QStringList{"cmdDelete"} << 0 << none;
    QTest::newRow("one: Delete, then Next and Previous")
        << 1 << QStringList{"cmdDelete", "cmdNext", "cmdPrevious"} << 0 << none;

    QTest::newRow("five: as opened") << 5 << QStringList{} << 1 << five;
    QTest::newRow("five: Next") << 5 << QStringList{"cmdNext"} << 2 << five;
    // Four Nexts go from card 1 to card 5; a sixth row shows that further Nexts stay there.
    QTest::newRow("five: Next to the last") << 5 << QStringList(4, "cmdNext") << 5 << five;
    QTest::newRow("five: Next stops at the last") << 5 << QStringList(6, "cmdNext") << 5 << five;
    QTest::newRow("five: Previous stops at the first")
        << 5 << QStringList{"cmdPrevious"} << 1 << five;
    QTest::newRow("five: Next, Next, Previous")
        << 5 << QStringList{"cmdNext", "cmdNext", "cmdPrevious"} << 2 << five;
    QTest::newRow("five: Last") << 5 << QStringList{"cmdLast"} << 5 << five;
    QTest::newRow("five: Last, Next") << 5 << QStringList{"cmdLast", "cmdNext"} << 5 << five;
    QTest::newRow("five: Last, Previous")
        << 5 << QStringList{"cmdLast", "cmdPrevious"} << 4 << five;
    QTest::newRow("five: Last, First") << 5 << QStringList{"cmdLast", "cmdFirst"} << 1 << five;
    QTest::newRow("five: First on the first") << 5 << QStringList{"cmdFirst"} << 1 << five;
    // After a delete, the window shows the first remaining card, not the neighbour of the one
    // deleted.
    QTest::newRow("five: delete the third shows the first")
        << 5 << QStringList{"cmdNext", "cmdNext", "cmdDelete"} << 1 << QList<int>{1, 2, 4, 5};
    QTest::newRow("five: delete the first")
        << 5 << QStringList{"cmdDelete"} << 2 << QList<int>{2, 3, 4, 5};
    QTest::newRow("five: delete the last shows the first")
        << 5 << QStringList{"cmdLast", "cmdDelete"} << 1 << QList<int>{1, 2, 3, 4};
    QTest::newRow("five: delete the third, then Next")
        << 5 << QStringList{"cmdNext", "cmdNext", "cmdDelete", "cmdNext"} << 2
        << QList<int>{1, 2, 4, 5};
    QTest::newRow("five: delete the last, then Last")
        << 5 << QStringList{"cmdLast", "cmdDelete", "cmdLast"} << 4 << QList<int>{1, 2, 3, 4};
    // Each Delete removes the card then shown, which is always the first, so five of them empty
    // the book.
    QTest::newRow("five: delete all") << 5 << QStringList(5, "cmdDelete") << 0 << none;
}

// After each click, the focus must rest on the button just clicked.
void TestCards::recordCommands() {
    QFETCH(int, rows);
    QFETCH(QStringList, clicks);
    QFETCH(int, shows);
    QFETCH(QList<int>, left);
    makeBook(folder_->book(), rows);
    MainWindow window;

    for (const QString& button : clicks) {
        window.click(button);
        QCOMPARE(window.focused(), button);
    }

    QCOMPARE(window.card(), shows ? onScreen(sampleCard(shows)) : kEmptyCard);
    QCOMPARE(readBook(folder_->book()), sampleCards(left));

    // The probe Delete must remove exactly the card shown. For "five: Last, Previous", shows is 4,
    // so the book must become {1, 2, 3, 5}. When shows is 0, removeOne finds nothing, so the book
    // must stay as it was.
    window.click("cmdDelete");
    left.removeOne(shows);
    QCOMPARE(readBook(folder_->book()), sampleCards(left));
}

// The column numbers follow storedBytes' order: 0 Name, 2 Work, 3 Home, 5 Email, 6 Website.
void TestCards::editThenMoveSaves_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("command");

    QTest::newRow("Name, Next") << "txtName" << 0 << "cmdNext";
    QTest::newRow("Work, First") << "txtWorkPhone" << 2 << "cmdFirst";
    QTest::newRow("Home, Previous at the first") << "txtHomePhone" << 3 << "cmdPrevious";
    QTest::newRow("Email, Last") << "txtEmail" << 5 << "cmdLast";
    QTest::newRow("Website, Add") << "txtWebsite" << 6 << "cmdAdd";
}

// The edit reaches the book with the move, into the card edited and into no
// other column, and comes back when the user returns to the card.
void TestCards::editThenMoveSaves() {
    // Every edit is made on card 1, so only expected[0] changes. Previous at the first card and
    // Add do not move to another stored card, yet must still save.
    QFETCH(QString, field);
    QFETCH(int, column);
    QFETCH(QString, command);
    makeBook(folder_->book(), 5);
    MainWindow window;
    const QString typed = "Edited in " + field;

    window.type(field, typed);
    window.click(command);

    QList<Card> expected = sampleCards({1, 2, 3, 4, 5});
    expected[0][column] = typed;
    QCOMPARE(readBook(folder_->book()), expected);

    window.click("cmdFirst");
    QCOMPARE(window.shown(field), typed);
}

void TestCards::multiLineTextKeepsItsLines_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");

    QTest::newRow("Address") << "txtAddress" << 1;
    QTest::newRow("Other") << "txtOther" << 7;
}

// Enter breaks the line; the book holds CR LF; the field shows lines again.
void TestCards::multiLineTextKeepsItsLines() {
    // MainWindow::type turns each "\n" into an Enter key.
    QFETCH(QString, field);
    QFETCH(int, column);
    makeBook(folder_->book(), 5);
    MainWindow window;

    window.type(field, "First line\nSecond line\nThird line");
    window.click("cmdNext");

    QCOMPARE(readBook(folder_->book()).at(0).at(column), "First line\r\nSecond line\r\nThird line");

    window.click("cmdPrevious");
    auto* box = window.control<QPlainTextEdit>(field);
    QCOMPARE(box->toPlainText(), "First line\nSecond line\nThird line");
    // Three blocks show that the CR LF came back as real line breaks, not as one line holding
    // stray characters.
    QCOMPARE(box->document()->blockCount(), 3);
}

void TestCards::untouchedCharactersStay_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // `value` is put into card 1's column and `typed` is appended to it. `stored` is the expected
    // value, compared as UTF-8 bytes.
    QTest::newRow("Name, leading byte order mark")
        << "txtName" << 0 << QString::fromUtf16(u"\uFEFFAda") << "!"
        << QString::fromUtf16(u"\uFEFFAda!");
    QTest::newRow("Name, awkward") << "txtName" << 0 << kAwkward << "!" << kAwkward + "!";
    QTest::newRow("Address, awkward") << "txtAddress" << 1 << kAwkward << "!" << kAwkward + "!";
    QTest::newRow("Other, awkward") << "txtOther" << 7 << kAwkward << "!" << kAwkward + "!";
    QTest::newRow("Other, leading byte order mark")
        << "txtOther" << 7 << QString::fromUtf16(u"\uFEFFNote") << "!"
        << QString::fromUtf16(u"\uFEFFNote!");
    QTest::newRow("Address, Enter typed") << "txtAddress" << 1 << QString::fromUtf16(u"a\u00A0b\nc")
                                          << "\nd" << QString::fromUtf16(u"a\u00A0b\nc\r\nd");
}

// Typing at the end of a field (and at its start where the stored value
// begins with "<") changes only what is typed: every character already there
// reaches the book again as it was.
void TestCards::untouchedCharactersStay() {
    QFETCH(QString, field);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Card card = sampleCard(1);
    card[column] = value;
    makeBook(folder_->book(), {card, sampleCard(2)});
    MainWindow window;

    QWidget* control = window.control(field);
    control->setFocus();
    // In the rows above no stored value starts with "<", so this branch is not taken.
    if (stored.startsWith('<')) {
        QTest::keyClick(control, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(control, "<");
    }
    // In a line edit, End reaches the end of the text. In a plain-text edit it reaches only the
    // end of the line, so Ctrl+End is needed there.
    QTest::keyClick(control, Qt::Key_End,
                    qobject_cast<QLineEdit*>(control) ? Qt::NoModifier : Qt::ControlModifier);
    // `typed` is split at "\n" and Return is pressed between the pieces. For example, "\nd" gives
    // an Enter, then "d".
    const QStringList lines = typed.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClicks(control, lines[i]);
    }
    window.click("cmdNext");

    QCOMPARE(storedBytes(folder_->book(), column), stored.toUtf8());
}

// A field the user did not change is not written, though it was typed into:
// the book's other columns keep their bytes, and a field typed into and
// changed back is left alone too.
void TestCards::fieldsNotEditedAreNotWritten() {
    // Every one of the eight columns holds kAwkward. The triggers fire whenever an UPDATE names
    // "Address" or "Other" in its SET list, even if the value is unchanged. They log to "Written".
    Card card(8, kAwkward);
    makeBook(folder_->book(), {card, sampleCard(2)});
    makeDatabase(folder_->book(),
                 R"(CREATE TABLE "Written" ("Column");)"
                 R"(CREATE TRIGGER "LogAddress" AFTER UPDATE OF "Address" ON "Address")"
                 R"( BEGIN INSERT INTO "Written" VALUES ('Address'); END;)"
                 R"(CREATE TRIGGER "LogOther" AFTER UPDATE OF "Other" ON "Address")"
                 R"( BEGIN INSERT INTO "Written" VALUES ('Other'); END;)");
    MainWindow window;

    window.type("txtWorkPhone", "555-0199");
    QWidget* other = window.control("txtOther");
    other->setFocus();
    // Typing "x" and then Backspace leaves "Other" as it was, although it was typed into.
    QTest::keyClicks(other, "x");
    QTest::keyClick(other, Qt::Key_Backspace);
    window.click("cmdNext");

    for (int column : {0, 1, 3, 4, 5, 6, 7}) {
        QCOMPARE(storedBytes(folder_->book(), column), kAwkward.toUtf8());
    }
    QCOMPARE(storedBytes(folder_->book(), 2), QByteArray("555-0199"));
    // No trigger fired, so the table is empty and group_concat returns NULL, which query gives
    // back as an empty array.
    QCOMPARE(query(folder_->book(), R"(SELECT group_concat("Column") FROM "Written")"),
             QByteArray());
}

// The Add rows type into a new card, so the close must add a row rather than change card 1.
void TestCards::closingSaves_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("add");

    QTest::newRow("Exit button") << "cmdExit" << false;
    QTest::newRow("File > Exit") << "mnuExit" << false;
    QTest::newRow("close box") << "close box" << false;
    QTest::newRow("Add, then Exit button") << "cmdExit" << true;
    QTest::newRow("Add, then close box") << "close box" << true;
}

void TestCards::closingSaves() {
    QFETCH(QString, way);
    QFETCH(bool, add);
    makeBook(folder_->book(), 5);
    MainWindow window;

    if (add) window.click("cmdAdd");
    window.type("txtName", "Typed before closing");
    if (way == "cmdExit") {
        window.click("cmdExit");
    } else if (way == "mnuExit") {
        window->findChild<QAction*>("mnuExit")->trigger();
    } else {
        // What the window system does for the frame's close box.
        window->windowHandle()->close();
    }
    // The window deletes itself after saving, so QTRY_VERIFY waits for that before reading the
    // book.
    QTRY_VERIFY(window.gone());

    QList<Card> expected = sampleCards({1, 2, 3, 4, 5});
    if (add) {
        // A card added and closed is appended as the last row, with every column except the name
        // empty.
        expected.append({"Typed before closing", "", "", "", "", "", "", ""});
    } else {
        expected[0][0] = "Typed before closing";
    }
    QCOMPARE(readBook(folder_->book()), expected);
}

// Next first moves away from card 1, so the check covers Add from a card other than the one
// opened.
void TestCards::addEmptiesTheCard() {
    makeBook(folder_->book(), 5);
    MainWindow window;
    window.click("cmdNext");

    window.click("cmdAdd");

    QCOMPARE(window.card(), kEmptyCard);
    QCOMPARE(window.focused(), "txtName");
    QCOMPARE(window.status(), "Input Name...");
    // Add only empties the fields; with nothing typed, no row is written, so the book keeps its
    // five cards.
    QCOMPARE(readBook(folder_->book()).size(), 5);
}

// With no card to show and no Add, what the user types still becomes a card.
void TestCards::typingIntoAnEmptyBookMakesACard() {
    makeBook(folder_->book(), 0);
    MainWindow window;

    window.type("txtName", "First contact");
    window.type("txtOther", "Met at\nthe fair");
    window->windowHandle()->close();
    QTRY_VERIFY(window.gone());

    // The Enter typed in "Other" reaches the book as CR LF.
    const Card made{"First contact", "", "", "", "", "", "", "Met at\r\nthe fair"};
    QCOMPARE(readBook(folder_->book()), QList<Card>{made});
}

// QTEST_MAIN creates the QApplication and runs each slot in turn, with init() before it and
// cleanup() after.
QTEST_MAIN(TestCards)
#include "tst_mainwindow_cards.moc"
