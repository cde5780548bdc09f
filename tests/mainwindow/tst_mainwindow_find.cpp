// Find: Ctrl+F opens the Find dialog; its search goes through all eight
// fields, ignoring case and accents, from the current card on in book order
// and around, and makes the card it finds current, saving the card being
// left; F3 and Shift+F3 repeat it. Not found is said in the dialog, and a
// failed save is reported with the window kept on its card.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "dialogs/FindDialog.h"
#include "forms/PlaceBeside.h"
#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// The five cards each test starts with, in book order, so card n in the tests is kCards[n - 1].
// The searched words sit in different fields and spellings: "Ålesund" in Anna's address and
// "ALESUND" in Dora's last field, "Öberg" in a name and "oberg" inside Emil's web site, and "Weiß"
// with a sharp s.
const QList<Card> kCards = {
    {"Anna Öberg", "1 Elm Road\r\nÅlesund", "555-0101", "", "", "anna@example.org", "", ""},
    {"Bob Stone", "", "", "555-0202", "", "", "bob.example.com", "plays chess"},
    {"Carl Weiß", "", "", "", "555-0303", "", "", ""},
    {"Dora Lund", "", "", "", "", "", "", "met her in ALESUND"},
    {"Emil Berg", "", "", "", "", "", "www.oberg-design.example", ""},
};

// Counts cards from 1 by running the button commands directly: First, then Next n - 1 times. For n
// = 3 that is First, Next, Next, and for n = 1 it is First alone.
void goToCard(MainWindow& window, int n) {
    window->cmdFirst_Click();
    for (int i = 1; i < n; ++i) window->cmdNext_Click();
}

// Opens the Find dialog with Ctrl+F from the name field.
FindDialog* openFind(MainWindow& window) {
    // Ctrl+F is sent to txtName, so the shortcut has to work while a line field of the main window
    // receives the key.
    QTest::keyClick(window.control("txtName"), Qt::Key_F, Qt::ControlModifier);
    // findChild searches recursively, so the dialog has to be a descendant of the main window. If
    // none is found, qFatal stops the whole test run rather than failing only this test.
    auto* dialog = window->findChild<FindDialog*>();
    if (!dialog) qFatal("Ctrl+F opened no Find dialog");
    return dialog;
}

// Puts the text into the dialog and presses Find Next or Find Previous.
void search(FindDialog* dialog, const QString& text, const QString& button) {
    // The text is set on txtFind without typing, and the named button is clicked. The button is
    // "cmdFindNext" or "cmdFindPrevious".
    auto* field = dialog->findChild<QLineEdit*>("txtFind");
    field->setText(text);
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
}

// True once no search runs.
bool idle(FindDialog* dialog) { return !dialog->findChild<QPushButton*>("cmdStop")->isEnabled(); }

// A key pressed in the main window's name field.
void pressInWindow(MainWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // F3 has to reach the main window and not the Find dialog, so the window is activated first.
    // QTRY_VERIFY then polls until the platform reports it active, before the key is sent to
    // txtName.
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QTest::keyClick(window.control("txtName"), key, modifiers);
}

}  // namespace

// Each test runs against a fresh book of kCards and builds its own MainWindow, so nothing carries
// over from one test to the next.
class TestFind : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placedBeside_data();
    void placedBeside();
    void dialogLeavesTheCardInSight();
    void findsFromTheCurrentCardOn_data();
    void findsFromTheCurrentCardOn();
    void notFoundIsSaidInTheDialog();
    void f3RepeatsTheSearch();
    void failedSaveKeepsTheCard();

private:
    // folder_ holds the book file for one test. boxes_ collects the message boxes that appear,
    // read back through seen() and texts().
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

// The book is written before any test constructs its MainWindow, so each window opens on card 1 of
// kCards.
void TestFind::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
    makeBook(folder_->book(), kCards);
}

void TestFind::cleanup() {
    boxes_.reset();
    folder_.reset();
}

// Each row gives the available screen area, the window's frame, the dialog size and the top-left
// corner that forms::placeBeside must return. In the first row the window spans x 100..600, so the
// dialog goes at x = 100 + 500 = 600, level with the window's top at y = 100.
void TestFind::placedBeside_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("placed");

    const QRect large(0, 0, 1920, 1080);
    const QRect small(0, 0, 800, 600);
    const QSize dialog(300, 150);
    QTest::newRow("large screen: right of the window")
        << large << QRect(100, 100, 500, 350) << dialog << QPoint(600, 100);
    // The right side would need x 1900..2200, which is past 1920, so the dialog goes below at y =
    // 100 + 350 = 450 and keeps the window's x of 1500.
    QTest::newRow("large screen, window at the right edge: below")
        << large << QRect(1500, 100, 400, 350) << dialog << QPoint(1500, 450);
    // To the right at x 600, a 400-high dialog at y 800 would reach 1200, past 1080. It is moved
    // up to 1080 - 400 = 680.
    QTest::newRow("large screen, low window: right, moved up onto the screen")
        << large << QRect(100, 800, 500, 250) << QSize(300, 400) << QPoint(600, 680);
    // The screen starts at x 1920, and right of the window is 2000 + 500 = 2500, which still lies
    // within 1920..3200.
    QTest::newRow("second screen to the right: right of the window, on that screen")
        << QRect(1920, 0, 1280, 1024) << QRect(2000, 50, 500, 350) << dialog << QPoint(2500, 50);
    // The right side would need 780 + 300 = 1080 > 800, so the dialog goes below at y = 50 + 300 =
    // 350.
    QTest::newRow("small screen: below")
        << small << QRect(400, 50, 380, 300) << dialog << QPoint(400, 350);
    // Below would start at 550 and end at 700 > 600. Left gives x = 400 - 300 = 100 at the
    // window's top.
    QTest::newRow("small screen, below is full: left")
        << small << QRect(400, 100, 380, 450) << dialog << QPoint(100, 100);
    // Beside a 640x480 window on an 800x600 screen, the right side leaves 160 pixels and the
    // bottom 120, and neither takes 300x150. The expected x of 500 = 800 - 300 puts the dialog's
    // right edge on the screen's right edge.
    QTest::newRow("small screen, no side fits: the roomiest, on the screen")
        << small << QRect(0, 0, 640, 480) << dialog << QPoint(500, 0);
}

// The Find dialog goes where it covers none of the window, on the screen.
void TestFind::placedBeside() {
    QFETCH(QRect, screen);
    QFETCH(QRect, window);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, placed);

    // Only rectangles go in and a point comes out, so the placement rule is checked with no window
    // shown.
    QCOMPARE(forms::placeBeside(window, dialog, screen), placed);
}

// This checks the same rule on the real screen. The dialog's frame must not overlap the window's
// frame and must lie inside the available geometry of the window's screen. The test waits for
// exposure before it reads the frame geometry.
void TestFind::dialogLeavesTheCardInSight() {
    MainWindow window;
    FindDialog* dialog = openFind(window);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    const QRect screen = window->screen()->availableGeometry();
    // On failure the message gives the dialog's actual position and size.
    QVERIFY2(!dialog->frameGeometry().intersects(window->frameGeometry()),
             qPrintable(QString("dialog %1,%2 %3x%4 over the window")
                            .arg(dialog->x())
                            .arg(dialog->y())
                            .arg(dialog->width())
                            .arg(dialog->height())));
    QVERIFY(screen.contains(dialog->frameGeometry()));
}

// Columns: the card to start on, the text, the button to press, the card that must be current
// afterwards, and the expected lblResult text. An empty note means a plain find leaves the result
// line empty.
void TestFind::findsFromTheCurrentCardOn_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("found");
    // The dialog's result line after the search.
    QTest::addColumn<QString>("note");

    QTest::newRow("name, forward") << 1 << "carl"
                                   << "cmdFindNext" << 3 << "";
    // Searching forward from card 2 passes card 3 and finds Dora's "ALESUND" on card 4, so both
    // case and the ring on å are ignored.
    QTest::newRow("case and accents") << 2 << "ålesund"
                                      << "cmdFindNext" << 4 << "";
    // "WEISS" has to match "Weiß", so ß is compared as ss.
    QTest::newRow("sharp s as ss") << 1 << "WEISS"
                                   << "cmdFindNext" << 3 << "";
    QTest::newRow("phone field") << 1 << "0202"
                                 << "cmdFindNext" << 2 << "";
    // From card 1 the search starts with the next card, so Anna's own "Öberg" is not taken. It
    // ends at card 5, where "oberg" sits inside the web site.
    QTest::newRow("web site field") << 1 << "OBERG"
                                    << "cmdFindNext" << 5 << "";
    // From card 4, card 5 has no match, so the search wraps around to card 1 and the note reports
    // the wrap.
    QTest::newRow("wraps forward") << 4 << "alesund"
                                   << "cmdFindNext" << 1 << "Went on from the first card.";
    QTest::newRow("backward") << 4 << "Alesund"
                              << "cmdFindPrevious" << 1 << "";
    // Backward from card 1 wraps around to card 5, then finds card 4.
    QTest::newRow("wraps backward") << 1 << "alesund"
                                    << "cmdFindPrevious" << 4 << "Went on from the last card.";
    // Card 3 is checked last, after 4, 5, 1 and 2. Finding the match only there is reported as the
    // only card.
    QTest::newRow("the current card comes last")
        << 3 << "weiß"
        << "cmdFindNext" << 3 << "This is the only card that holds \"weiß\".";
    QTest::newRow("the only card, backward")
        << 2 << "chess"
        << "cmdFindPrevious" << 2 << "This is the only card that holds \"chess\".";
}

void TestFind::findsFromTheCurrentCardOn() {
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(int, found);
    QFETCH(QString, note);
    MainWindow window;
    goToCard(window, from);
    FindDialog* dialog = openFind(window);
    QCOMPARE(dialog->windowTitle(), "Find");

    search(dialog, text, button);

    // The result is read only after QTRY_VERIFY has seen cmdStop disabled, that is, once the
    // search has ended.
    QTRY_VERIFY(idle(dialog));
    // The window must show card found, compared with kCards[found - 1] through onScreen.
    QCOMPARE(window.card(), onScreen(kCards[found - 1]));
    QCOMPARE(dialog->findChild<QLabel*>("lblResult")->text(), note);
    QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
}

// A search with no match must leave the window on card 2, name the quoted text in lblResult, and
// show no message box.
void TestFind::notFoundIsSaidInTheDialog() {
    MainWindow window;
    goToCard(window, 2);
    FindDialog* dialog = openFind(window);

    search(dialog, "Zacharias", "cmdFindNext");

    QTRY_VERIFY(idle(dialog));
    QVERIFY2(dialog->findChild<QLabel*>("lblResult")->text().contains("\"Zacharias\""),
             qPrintable(dialog->findChild<QLabel*>("lblResult")->text()));
    QCOMPARE(window.card(), onScreen(kCards[1]));
    QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
}

// "oberg" from card 1 finds card 5 first. F3 repeats it forward, wraps around and finds "Öberg" on
// card 1. Shift+F3 goes backward from card 1 and wraps around to card 5. After that the focus must
// be back on txtName.
void TestFind::f3RepeatsTheSearch() {
    MainWindow window;
    FindDialog* dialog = openFind(window);
    search(dialog, "oberg", "cmdFindNext");
    QTRY_VERIFY(idle(dialog));
    QCOMPARE(window.shown("txtName"), "Emil Berg");

    pressInWindow(window, Qt::Key_F3, Qt::NoModifier);
    QTRY_COMPARE(window.shown("txtName"), "Anna Öberg");
    QTRY_VERIFY(idle(dialog));
    pressInWindow(window, Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(window.shown("txtName"), "Emil Berg");
    QTRY_VERIFY(idle(dialog));
    QCOMPARE(window.focused(), "txtName");
}

// The typed name makes card 1 need saving, and the ExclusiveLock on the book file makes that save
// fail. Exactly one box naming the book must appear, and the window must stay on card 1 with the
// typed text.
void TestFind::failedSaveKeepsTheCard() {
    MainWindow window;
    window.type("txtName", "Typed before Find");
    ExclusiveLock lock(folder_->book());
    FindDialog* dialog = openFind(window);

    search(dialog, "carl", "cmdFindNext");

    QTRY_COMPARE(boxes_->seen().size(), 1);
    QVERIFY2(boxes_->seen().first().text.contains(folder_->book()), qPrintable(boxes_->texts()));
    QTRY_VERIFY(idle(dialog));
    Card typed = onScreen(kCards[0]);
    // Field 0 of a card is the name.
    typed[0] = "Typed before Find";
    QCOMPARE(window.card(), typed);

    // With the lock released, F3 repeats "carl". This time the save goes through, card 3 is shown,
    // and the first name in the book is the typed one.
    lock.release();
    pressInWindow(window, Qt::Key_F3, Qt::NoModifier);
    QTRY_COMPARE(window.shown("txtName"), "Carl Weiß");
    QCOMPARE(readNames(folder_->book()).first(), "Typed before Find");
}

QTEST_MAIN(TestFind)
#include "tst_mainwindow_find.moc"
