// Ctrl+Z in the main window brings back the cards the red minus deleted,
// the last first, as the current card; a text field with typing to undo
// keeps the key for that until it has nothing left to undo; a book that
// keeps no deleted cards says why.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Books.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// The book holds this many sample cards, and the expected sizes below are worked from it: after
// two deletions the book should hold kCards - 2 = 2 cards.
constexpr int kCards = 4;

// Starts from the first card and clicks Next n - 1 times, so n counts from 1. After card 2 is
// deleted, goToCard(window, 2) lands on the card that was third.
void goToCard(MainWindow& window, int n) {
    window->cmdFirst_Click();
    for (int i = 1; i < n; ++i) window->cmdNext_Click();
}

// Line fields keep their own undo stack; any other field here is taken to be a QPlainTextEdit,
// whose undo stack belongs to its document.
bool undoAvailable(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->isUndoAvailable();
    return qobject_cast<QPlainTextEdit*>(field)->document()->isUndoAvailable();
}

// The key goes to whichever control is named, so the tests can show that Ctrl+Z works from buttons
// as well as fields.
void ctrlZ(MainWindow& window, const QString& control) {
    QTest::keyClick(window.control(control), Qt::Key_Z, Qt::ControlModifier);
}

}  // namespace

class TestUndo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bringsBackTheDeletedCardsLastFirst();
    void aFieldWithTypingKeepsCtrlZ_data();
    void aFieldWithTypingKeepsCtrlZ();
    void aBookThatKeepsNoneSaysWhy();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

// Each test gets a fresh folder, a book of four sample cards that keeps deleted cards, and a
// catcher for message boxes that is in place before any window opens.
void TestUndo::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
    makeBook(folder_->book(), kCards);
    keepDeletedCards(folder_->book().toStdString());
}

void TestUndo::cleanup() {
    boxes_.reset();
    folder_.reset();
}

// Deleting the second card twice removes Card 2 and then Card 3. The first Ctrl+Z should bring
// back Card 3, the last one deleted, and the second should bring back Card 2.
void TestUndo::bringsBackTheDeletedCardsLastFirst() {
    MainWindow window;
    goToCard(window, 2);
    window.click("cmdDelete");
    goToCard(window, 2);
    window.click("cmdDelete");
    QCOMPARE(readBook(folder_->book()).size(), kCards - 2);

    ctrlZ(window, "cmdDelete");
    QCOMPARE(window.card(), onScreen(sampleCard(3)));
    ctrlZ(window, "cmdNext");
    QCOMPARE(window.card(), onScreen(sampleCard(2)));

    QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
    auto names = readNames(folder_->book());
    // Sorting makes the check ignore where in the book the restored cards were put back.
    names.sort();
    QCOMPARE(names, QStringList({"Card 1", "Card 2", "Card 3", "Card 4"}));
}

// column indexes the field's text within onScreen(sampleCard(1)), which the test expects the
// window to show once card 2 is deleted.
void TestUndo::aFieldWithTypingKeepsCtrlZ_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");
    QTest::newRow("line field") << "txtFax" << 4;
    QTest::newRow("multi-line field") << "txtOther" << 7;
}

void TestUndo::aFieldWithTypingKeepsCtrlZ() {
    QFETCH(QString, field);
    QFETCH(int, column);
    MainWindow window;
    goToCard(window, 2);
    window.click("cmdDelete");
    window.type(field, "typed");
    auto* typedInto = window.control(field);

    // This first Ctrl+Z belongs to the field, so it must undo typing only; the book still lacks
    // the deleted card.
    ctrlZ(window, field);
    QVERIFY(window.shown(field) != "typed");
    QCOMPARE(readBook(folder_->book()).size(), kCards - 1);

    // At most ten presses, so the loop ends even if the field keeps reporting something to undo.
    for (int i = 0; i < 10 && undoAvailable(typedInto); ++i) ctrlZ(window, field);
    QCOMPARE(window.shown(field), onScreen(sampleCard(1))[column]);
    // With the field's undo used up, the key falls through to bringing back the deleted card.
    ctrlZ(window, field);
    QCOMPARE(window.card(), onScreen(sampleCard(2)));
    QCOMPARE(readBook(folder_->book()).size(), kCards);
    QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
}

void TestUndo::aBookThatKeepsNoneSaysWhy() {
    // Replaces init's book with one that keeps no deleted cards.
    QFile::remove(folder_->book());
    makeBook(folder_->book(), kCards);
    MainWindow window;
    // The window opens on the first card, so the delete leaves the second sample card on screen,
    // and it should still be there after the refused undo.
    window.click("cmdDelete");

    ctrlZ(window, "cmdAdd");

    QCOMPARE(boxes_->seen().size(), 1);
    QVERIFY2(boxes_->seen().first().text.contains("keeps no deleted cards"),
             qPrintable(boxes_->texts()));
    QCOMPARE(readBook(folder_->book()).size(), kCards - 1);
    QCOMPARE(window.card(), onScreen(sampleCard(2)));
}

QTEST_MAIN(TestUndo)
#include "tst_mainwindow_undo.moc"
