// The keys for the moving commands: from a line field and from a multi-line
// field, at both ends of the book and in its middle. A key runs its button's
// command, so it stops at the ends, saves the card being left and reports a
// failed save, and it leaves the focus and the status line as they were.
#include <QPlainTextEdit>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// Three cards give a first, a middle and a last card.
constexpr int kCards = 3;

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Maps the key names used in the data rows to a key and its modifiers. press looks them up by
// name.
const QMap<QString, Key>& keys() {
    static const QMap<QString, Key> keys = {
        {"Ctrl+PgDown", {Qt::Key_PageDown, Qt::ControlModifier}},
        {"Ctrl+PgUp", {Qt::Key_PageUp, Qt::ControlModifier}},
        {"PgDown", {Qt::Key_PageDown, Qt::NoModifier}},
        {"PgUp", {Qt::Key_PageUp, Qt::NoModifier}},
        {"Alt+Home", {Qt::Key_Home, Qt::AltModifier}},
        {"Alt+End", {Qt::Key_End, Qt::AltModifier}},
    };
    return keys;
}

void goToCard(MainWindow& window, int n) {
    window->cmdFirst_Click();
    for (int i = 1; i < n; ++i) window->cmdNext_Click();
}

// Sends the named key combination to the given field's widget.
void press(MainWindow& window, const QString& field, const QString& keyName) {
    const Key key = keys().value(keyName);
    QTest::keyClick(window.control(field), key.key, key.modifiers);
}

}  // namespace

class TestKeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyMovesLikeItsButton_data();
    void keyMovesLikeItsButton();
    void multiLineFieldsKeepPageKeys_data();
    void multiLineFieldsKeepPageKeys();
    void keySavesTheCardBeingLeft();
    void keyReportsAFailedSave();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestKeys::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
    makeBook(folder_->book(), kCards);
}

void TestKeys::cleanup() {
    boxes_.reset();
    folder_.reset();
}

// Rows are named like "txtName Ctrl+PgDown from 3". A key that moves toward an end it is already
// at keeps the card: Ctrl+PgDown from 3 expects 3.
void TestKeys::keyMovesLikeItsButton_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    struct Move {
        const char* key;
        int from;
        int to;
    };
    // Everywhere: the keys with a modifier.
    const Move everywhere[] = {
        {"Ctrl+PgDown", 1, 2}, {"Ctrl+PgDown", 2, 3}, {"Ctrl+PgDown", 3, 3}, {"Ctrl+PgUp", 3, 2},
        {"Ctrl+PgUp", 2, 1},   {"Ctrl+PgUp", 1, 1},   {"Alt+Home", 2, 1},    {"Alt+Home", 1, 1},
        {"Alt+End", 2, 3},     {"Alt+End", 3, 3},
    };
    // In line fields: the page keys alone too.
    const Move lineOnly[] = {
        {"PgDown", 2, 3},
        {"PgDown", 3, 3},
        {"PgUp", 2, 1},
        {"PgUp", 1, 1},
    };
    // The keys with a modifier are tried in two line fields and in both multi-line fields.
    for (const char* field : {"txtName", "txtFax", "txtAddress", "txtOther"}) {
        for (const auto& [key, from, to] : everywhere) {
            QTest::addRow("%s %s from %d", field, key, from) << field << key << from << to;
        }
    }
    // The plain page keys are tried only in line fields, because the multi-line fields keep them
    // for scrolling.
    for (const char* field : {"txtName", "txtWebsite"}) {
        for (const auto& [key, from, to] : lineOnly) {
            QTest::addRow("%s %s from %d", field, key, from) << field << key << from << to;
        }
    }
}

void TestKeys::keyMovesLikeItsButton() {
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(int, from);
    QFETCH(int, to);
    MainWindow window;
    goToCard(window, from);
    window.control(field)->setFocus();
    // The hint is read after focusing the field, so it is that field's own hint. The key must
    // leave it unchanged.
    const QString hint = window.status();

    press(window, field, key);

    QCOMPARE(window.card(), onScreen(sampleCard(to)));
    QCOMPARE(window.focused(), field);
    QCOMPARE(window.status(), hint);
    QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
}

void TestKeys::multiLineFieldsKeepPageKeys_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");

    for (const char* field : {"txtAddress", "txtOther"}) {
        for (const char* key : {"PgDown", "PgUp"})
            QTest::addRow("%s %s", field, key) << field << key;
    }
}

void TestKeys::multiLineFieldsKeepPageKeys() {
    QFETCH(QString, field);
    QFETCH(QString, key);
    MainWindow window;
    // Starting from the middle card makes a move in either direction visible.
    goToCard(window, 2);
    auto* box = window.control<QPlainTextEdit>(field);
    box->setFocus();
    // The caret is put at the end the key moves away from, the start for PgDown and the end for
    // PgUp. A caret that has not moved therefore shows the key was not handled by the field.
    box->moveCursor(key == "PgDown" ? QTextCursor::Start : QTextCursor::End);
    const int caret = box->textCursor().position();

    press(window, field, key);

    QCOMPARE(window.card(), onScreen(sampleCard(2)));
    QVERIFY(box->textCursor().position() != caret);
}

void TestKeys::keySavesTheCardBeingLeft() {
    MainWindow window;
    window.type("txtOther", "Typed\nbefore the key");

    press(window, "txtOther", "Ctrl+PgDown");

    QCOMPARE(window.shown("txtName"), "Card 2");
    // Field 7 is the eighth, Other. The typed line break "\n" must be saved in the book as "\r\n".
    QCOMPARE(readBook(folder_->book()).first()[7], "Typed\r\nbefore the key");
}

void TestKeys::keyReportsAFailedSave() {
    MainWindow window;
    window.type("txtName", "Typed while locked");
    // While the lock is held, saving card 1 fails. Alt+End must report this in exactly one box
    // naming the book and leave the window on card 1 with the typed name.
    ExclusiveLock lock(folder_->book());

    press(window, "txtName", "Alt+End");

    QCOMPARE(boxes_->seen().size(), 1);
    QVERIFY2(boxes_->seen().first().text.contains(folder_->book()), qPrintable(boxes_->texts()));
    QCOMPARE(window.shown("txtName"), "Typed while locked");
    QCOMPARE(window.shown("txtAddress"), onScreen(sampleCard(1))[1]);
}

QTEST_MAIN(TestKeys)
#include "tst_mainwindow_keys.moc"
