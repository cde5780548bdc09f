// The focus: tab order, the hint each control's focus shows in the status
// line, and that nothing else changes that text.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/Controls.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// Counts the status tips that reach a window.
class StatusTipCounter : public QObject {
public:
    // The counter installs itself as an event filter on the given object as it is built.
    explicit StatusTipCounter(QObject* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    // The filter returns false so that each event still reaches the window; counting does not
    // change what the window does.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) ++count;
        return false;
    }
};

}  // namespace

// Each test starts with a fresh book of five cards. cleanup fails the test if any message box was
// shown.
class TestFocus : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabOrderRoundTrip();
    void tabLeavesMultiLineFields_data();
    void tabLeavesMultiLineFields();
    void hintByFocus_data();
    void hintByFocus();
    void hintByClick_data();
    void hintByClick();
    void statusTextSurvives_data();
    void statusTextSurvives();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestFocus::init() {
    folder_ = std::make_unique<BookFolder>();
    makeBook(folder_->book(), 5);
    boxes_ = std::make_unique<MessageBoxes>();
}

void TestFocus::cleanup() {
    // The texts are read before boxes_ is reset, because the reset discards them. The QVERIFY2
    // after the resets fails the test that has just run.
    const QString texts = boxes_->texts();
    boxes_.reset();
    folder_.reset();
    QVERIFY2(texts.isEmpty(), qPrintable(texts));
}

// Tab from txtName through every control and back, each showing its hint;
// the buttons in their tab order, not their order on screen.
void TestFocus::tabOrderRoundTrip() {
    MainWindow window;
    QCOMPARE(window.focused(), "txtName");

    // The expected order is every focus control after the first, then the first again, so the last
    // Tab must wrap around to txtName. Each Tab goes to whichever widget has the focus, so one
    // wrong step also fails the steps after it.
    QList<FocusControl> expected = focusControls().mid(1);
    expected.append(focusControls().first());
    for (const FocusControl& next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(window.focused(), next.name);
        QCOMPARE(window.status(), next.hint);
    }
}

// Tab in a multi-line field must move the focus to the next control rather than change the text.
void TestFocus::tabLeavesMultiLineFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("next");

    QTest::newRow("Address") << "txtAddress"
                             << "txtWorkPhone";
    QTest::newRow("Other") << "txtOther"
                           << "cmdFirst";
}

void TestFocus::tabLeavesMultiLineFields() {
    QFETCH(QString, field);
    QFETCH(QString, next);
    MainWindow window;
    window.type(field, "typed");

    QTest::keyClick(window.control(field), Qt::Key_Tab);

    QCOMPARE(window.focused(), next);
    QCOMPARE(window.shown(field), "typed");
}

void TestFocus::hintByFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    for (const FocusControl& control : focusControls()) {
        QTest::newRow(qPrintable(control.name)) << control.name << control.hint;
    }
}

// Focus given from code shows the hint as well as focus by key or mouse.
void TestFocus::hintByFocus() {
    QFETCH(QString, control);
    QFETCH(QString, hint);
    MainWindow window;
    // The focus is first put somewhere else: on cmdExit, or on txtName when cmdExit is the control
    // under test. QVERIFY confirms the status differs, so the setFocus below has to change it.
    window.control(control == "cmdExit" ? "txtName" : "cmdExit")->setFocus();
    QVERIFY(window.status() != hint);

    window.control(control)->setFocus();

    QCOMPARE(window.status(), hint);
}

void TestFocus::hintByClick_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("afterClick");

    // Only controls with a tooltip, which are the buttons, get a row.
    for (const FocusControl& control : focusControls()) {
        if (control.tooltip.isEmpty()) continue;
        // Add hands the focus on to the name field; Exit closes the window.
        const QString after = control.name == "cmdAdd"    ? "Input Name..."
                              : control.name == "cmdExit" ? QString()
                                                          : control.hint;
        QTest::newRow(qPrintable(control.name)) << control.name << control.hint << after;
    }
}

// Pressing the mouse button gives the button the focus and shows its hint
// before the command runs; the hint stays while the command moves the cards.
void TestFocus::hintByClick() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(QString, afterClick);
    MainWindow window;
    auto* control = window.control<QPushButton>(button);

    // Press and release are split so the status can be checked between them, while the button
    // holds the focus but before the release completes the click.
    QTest::mousePress(control, Qt::LeftButton);
    QCOMPARE(window.status(), hint);
    QTest::mouseRelease(control, Qt::LeftButton);

    // An empty afterClick marks Exit, whose window must close.
    if (afterClick.isEmpty()) {
        QTRY_VERIFY(window.gone());
    } else {
        QCOMPARE(window.status(), afterClick);
    }
}

void TestFocus::statusTextSurvives_data() {
    QTest::addColumn<QString>("disturbance");

    QTest::newRow("menu hover") << "menu hover";
    QTest::newRow("status tip sent to the window") << "status tip";
    QTest::newRow("temporary message on the status bar") << "showMessage";
    QTest::newRow("another window active, then this one again") << "other window";
    QTest::newRow("moving to another card") << "move";
}

void TestFocus::statusTextSurvives() {
    QFETCH(QString, disturbance);
    MainWindow window;
    // Focusing txtAddress sets "Enter Address", the text that every disturbance must leave in
    // place.
    window.control("txtAddress")->setFocus();
    QCOMPARE(window.status(), "Enter Address");

    if (disturbance == "menu hover") {
        // The File menu is opened through the menu bar, and Exit is made its active entry. The
        // counter proves that status tips reached the window even though the status text stayed.
        StatusTipCounter tips(window.form());
        auto* file = window->findChild<QMenu*>("mnuFile");
        window->menuBar()->setActiveAction(file->menuAction());
        QTRY_VERIFY(file->isVisible());
        file->setActiveAction(window->findChild<QAction*>("mnuExit"));
        QVERIFY(tips.count > 0);
        QCOMPARE(window.status(), "Enter Address");
        // The menu is hidden so it is not still open for the checks after the branch.
        file->hide();
    } else if (disturbance == "status tip") {
        QStatusTipEvent tip("A status tip of a menu entry");
        QApplication::sendEvent(window.form(), &tip);
    } else if (disturbance == "showMessage") {
        window->statusBar()->showMessage("A temporary message");
    } else if (disturbance == "other window") {
        // The other window lives only for this branch. The focus must come back to txtAddress when
        // the main window is active again.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.form()));
        QCOMPARE(window.focused(), "txtAddress");
    } else {
        window->cmdNext_Click();
        QCOMPARE(window.shown("txtName"), "Card 2");
    }

    QCOMPARE(window.status(), "Enter Address");
    // The status text must also stay visible in the SimpleText label, not merely be held there.
    QVERIFY(window.control("StatusBar1")->findChild<QLabel*>("SimpleText")->isVisible());
}

QTEST_MAIN(TestFocus)
#include "tst_mainwindow_focus.moc"
