// The About menu's two dialogs beside the main window: one copy each, a fresh
// note every time, the card still usable, and the program's end when the last
// window closes.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "dialogs/FindDialog.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// Each visible top-level widget that qobject_cast accepts as Dialog, in QApplication's order; a
// dialog that is hidden but not yet deleted is not counted.
template <typename Dialog>
QList<Dialog*> openDialogs() {
    QList<Dialog*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(window); dialog && dialog->isVisible()) {
            found.append(dialog);
        }
    }
    return found;
}

// Finds the QAction by object name anywhere under the form and triggers it, so the entry's slot
// runs without the menu being opened.
void choose(const MainWindow& window, const char* entry) {
    window->findChild<QAction*>(entry)->trigger();
}

// Runs the event loop as the program's main loop would, doing `steps` in it,
// until the application quits. Returns false when it has not quit after a
// few seconds.
bool runUntilQuit(const std::function<void()>& steps) {
    // The zero-delay timer runs `steps` only once exec() is running, so closing the last window
    // there can end the loop as it would in the program.
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, steps);
    start.start(0);
    bool timedOut = false;
    // If nothing has quit after 5000 ms, this leaves exec() with code 1 and marks the run as timed
    // out, so the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    // exec() returns on a real quit or on the guard's exit; only the guard sets timedOut, so true
    // means the application quit by itself.
    QApplication::exec();
    return !timedOut;
}

}  // namespace

// Each slot gets a fresh book folder with three sample cards and a recorder of message boxes from
// init(); cleanup() fails the slot if any box was shown.
class TestAboutMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosingTwiceOpensOneCopy_data();
    void choosingTwiceOpensOneCopy();
    void reopenedNoteIsUnchanged();
    void cardStaysUsableWithBothDialogsOpen();
    void closingTheCardLeavesAnOpenDialog_data();
    void closingTheCardLeavesAnOpenDialog();
    void closingTheLastWindowEndsTheProgram_data();
    void closingTheLastWindowEndsTheProgram();
    void findDialogClosesWithTheCard_data();
    void findDialogClosesWithTheCard();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestAboutMenu::init() {
    folder_ = std::make_unique<BookFolder>();
    makeBook(folder_->book(), 3);
    boxes_ = std::make_unique<MessageBoxes>();
}

// The About dialogs are top-level and outlive the main window, so any left over are deleted here.
// The box texts are read first and checked last, so the folder and recorder are released even when
// the check fails.
void TestAboutMenu::cleanup() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<Form2*>(window) || qobject_cast<Form3*>(window)) delete window;
    }
    const QString texts = boxes_->texts();
    boxes_.reset();
    folder_.reset();
    QVERIFY2(texts.isEmpty(), qPrintable(texts));
}

// Rows are the object names of the two About entries.
void TestAboutMenu::choosingTwiceOpensOneCopy_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("About ME!") << "mnuAboutMe";
    QTest::newRow("About Corvello!") << "mnuAboutCorvello";
}

// mnuAboutCorvello is expected to open a Form2 and mnuAboutMe a Form3. The second choice must not
// add a second visible copy, and the other dialog stays closed.
void TestAboutMenu::choosingTwiceOpensOneCopy() {
    QFETCH(QString, entry);
    MainWindow window;

    choose(window, qPrintable(entry));
    choose(window, qPrintable(entry));

    QCOMPARE(openDialogs<Form2>().size(), entry == "mnuAboutCorvello" ? 1 : 0);
    QCOMPARE(openDialogs<Form3>().size(), entry == "mnuAboutMe" ? 1 : 0);
}

// The note is scribbled over and dismissed with OK, and QTRY waits until it is no longer visible.
// When it is reopened, it must show the first text again.
void TestAboutMenu::reopenedNoteIsUnchanged() {
    MainWindow window;
    choose(window, "mnuAboutMe");
    auto* note = openDialogs<Form3>().value(0)->findChild<QPlainTextEdit*>("txtAboutMe");
    const QString original = note->toPlainText();
    QTest::keyClicks(note, "scribbled over");
    QVERIFY(note->toPlainText() != original);

    QTest::mouseClick(openDialogs<Form3>().value(0)->findChild<QPushButton*>("cmdOK"),
                      Qt::LeftButton);
    QTRY_VERIFY(openDialogs<Form3>().isEmpty());
    choose(window, "mnuAboutMe");

    QCOMPARE(openDialogs<Form3>().size(), 1);
    QCOMPARE(openDialogs<Form3>().value(0)->findChild<QPlainTextEdit*>("txtAboutMe")->toPlainText(),
             original);
}

// The card is activated again, because the dialogs took the focus, so that the typing reaches its
// fields. The two Nexts move from card 1 to card 3, and First returns to the edit that the first
// Next saved.
void TestAboutMenu::cardStaysUsableWithBothDialogsOpen() {
    MainWindow window;
    choose(window, "mnuAboutMe");
    choose(window, "mnuAboutCorvello");
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.form()));

    window.type("txtName", "Edited");
    window.click("cmdNext");
    window.click("cmdNext");
    QCOMPARE(window.shown("txtName"), sampleCard(3).value(0));
    window.click("cmdFirst");

    QCOMPARE(window.shown("txtName"), QString("Edited"));
    QCOMPARE(readNames(folder_->book()).value(0), QString("Edited"));
    QCOMPARE(openDialogs<Form2>().size(), 1);
    QCOMPARE(openDialogs<Form3>().size(), 1);
}

// "close" calls QWidget::close directly, not through the window system.
void TestAboutMenu::closingTheCardLeavesAnOpenDialog_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Exit button") << "cmdExit";
    QTest::newRow("File > Exit") << "mnuExit";
    QTest::newRow("close box") << "close";
}

// An open About dialog must keep the program alive after the card closes and saves. After 200 ms
// the check records that the card is gone and one Form3 is still shown. It then presses OK, which
// closes the last window and should quit. If exec() returned early, okPressed stays false.
void TestAboutMenu::closingTheCardLeavesAnOpenDialog() {
    QFETCH(QString, way);
    MainWindow window;
    window.type("txtName", "Saved on the way out");
    choose(window, "mnuAboutMe");

    bool dialogOpenAfterCardClosed = false;
    bool okPressed = false;
    const bool quit = runUntilQuit([&] {
        if (way == "cmdExit") window.click("cmdExit");
        if (way == "mnuExit") choose(window, "mnuExit");
        if (way == "close") window->close();
        QTimer::singleShot(200, [&] {
            dialogOpenAfterCardClosed = window.gone() && openDialogs<Form3>().size() == 1;
            okPressed = true;
            QTest::mouseClick(openDialogs<Form3>().value(0)->findChild<QPushButton*>("cmdOK"),
                              Qt::LeftButton);
        });
    });

    QVERIFY(dialogOpenAfterCardClosed);
    QVERIFY2(quit, "the program did not end when its last window closed");
    QVERIFY2(okPressed, "the program ended before its last window closed");
    QCOMPARE(readNames(folder_->book()).value(0), QString("Saved on the way out"));
}

// Uses the same three ways of closing.
void TestAboutMenu::closingTheLastWindowEndsTheProgram_data() {
    closingTheCardLeavesAnOpenDialog_data();
}

// With no dialog open, each way of closing must end exec(). QTRY_VERIFY then waits for the
// window's own deletion.
void TestAboutMenu::closingTheLastWindowEndsTheProgram() {
    QFETCH(QString, way);
    MainWindow window;

    const bool quit = runUntilQuit([&] {
        if (way == "cmdExit") window.click("cmdExit");
        if (way == "mnuExit") choose(window, "mnuExit");
        if (way == "close") window->close();
    });

    QVERIFY2(quit, "the program did not end when its last window closed");
    QTRY_VERIFY(window.gone());
}

// The Find dialog is the window's own: it goes with the window (a running
// search stopped), and the program ends, however the card is closed.
void TestAboutMenu::findDialogClosesWithTheCard_data() {
    // Each way of closing is tried idle and with a search running, which gives six rows.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("searching");
    for (const char* way : {"cmdExit", "mnuExit", "close"}) {
        QTest::addRow("%s, idle", way) << way << false;
        QTest::addRow("%s, searching", way) << way << true;
    }
}

// For the searching rows the book holds 200000 cards, so that a search for text no card holds is
// still running when the close arrives. Ctrl+F in the name field opens the window's FindDialog.
// The QPointer becomes null if the dialog is deleted, which also passes the final check.
void TestAboutMenu::findDialogClosesWithTheCard() {
    QFETCH(QString, way);
    QFETCH(bool, searching);
    QFile::remove(folder_->book());
    makeBook(folder_->book(), searching ? 200000 : 3);
    MainWindow window;
    QTest::keyClick(window.control("txtName"), Qt::Key_F, Qt::ControlModifier);
    QPointer<FindDialog> find = window->findChild<FindDialog*>();
    QVERIFY(find && find->isVisible());

    const bool quit = runUntilQuit([&] {
        if (searching) {
            find->findChild<QLineEdit*>("txtFind")->setText("no card holds this");
            QTest::mouseClick(find->findChild<QPushButton*>("cmdFindNext"), Qt::LeftButton);
        }
        if (way == "cmdExit") window.click("cmdExit");
        if (way == "mnuExit") choose(window, "mnuExit");
        if (way == "close") window->close();
    });

    QVERIFY2(quit, "the program did not end with the Find dialog open");
    QVERIFY(!find || !find->isVisible());
}

// QTEST_MAIN creates the QApplication that runUntilQuit's exec() and topLevelWidgets() rely on.
QTEST_MAIN(TestAboutMenu)
#include "tst_about_menu.moc"
