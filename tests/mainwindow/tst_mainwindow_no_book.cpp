// A window without a book: its fields take no typing and its record buttons
// change nothing. The first key that would edit a field, and every record
// command, says why in the status line, in the words of the start-up
// message, and no message box; the next control to get the focus shows its
// hint as before.
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

class TestNoBook : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saysWhyInTheStatusLine_data();
    void saysWhyInTheStatusLine();
    void movingThroughAFieldSaysNothing_data();
    void movingThroughAFieldSaysNothing();

private:
    // Opens the window on the book as the row makes it; the start-up
    // message is answered with OK.
    std::unique_ptr<MainWindow> openWindow(const QString& book);

    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestNoBook::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
}

void TestNoBook::cleanup() {
    boxes_.reset();
    folder_.reset();
}

std::unique_ptr<MainWindow> TestNoBook::openWindow(const QString& book) {
    if (book == "not a database") {
        QFile file(folder_->book());
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the book");
        file.write("These are no cards, only a few words.\n");
    }
    auto window = std::make_unique<MainWindow>();
    if (!QTest::qWaitFor([&] { return boxes_->seen().size() == 1; })) {
        qFatal("no start-up message");
    }
    return window;
}

void TestNoBook::saysWhyInTheStatusLine_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");

    const QList<std::pair<QString, QString>> books = {
        {"missing", "the file does not exist"},
        {"not a database", "Restore the address book from a backup"},
    };
    for (const auto& [book, reason] : books) {
        const QList<std::pair<QString, QString>> actions = {
            {"txtName", "letter"},  {"txtAddress", "Return"}, {"txtOther", "Backspace"},
            {"txtEmail", "Delete"}, {"cmdAdd", "click"},      {"cmdDelete", "click"},
            {"cmdNext", "click"},   {"cmdFirst", "click"},    {"txtName", "Page Down key"},
        };
        for (const auto& [control, action] : actions) {
            QTest::addRow("%s: %s %s", qPrintable(book), qPrintable(control), qPrintable(action))
                << book << reason << control << action;
        }
    }
}

void TestNoBook::saysWhyInTheStatusLine() {
    QFETCH(QString, book);
    QFETCH(QString, reason);
    QFETCH(QString, control);
    QFETCH(QString, action);
    const auto window = openWindow(book);
    const QString atStartUp = boxes_->seen().first().text;
    QWidget* widget = window->control(control);
    if (action != "click") widget->setFocus();
    const QSize size = window->form()->size();

    if (action == "letter") {
        QTest::keyClick(widget, Qt::Key_A);
    } else if (action == "Return") {
        QTest::keyClick(widget, Qt::Key_Return);
    } else if (action == "Backspace") {
        QTest::keyClick(widget, Qt::Key_Backspace);
    } else if (action == "Delete") {
        QTest::keyClick(widget, Qt::Key_Delete);
    } else if (action == "Page Down key") {
        QTest::keyClick(widget, Qt::Key_PageDown);
    } else {
        window->click(control);
    }

    const QString said = window->status();
    QVERIFY2(said.startsWith("Nothing can be changed: "), qPrintable(said));
    QVERIFY2(said.contains('"' + folder_->book() + '"'), qPrintable(said));
    QVERIFY2(said.contains(reason), qPrintable(said));
    // The start-up message's first sentence, word for word.
    const QString firstSentence = atStartUp.left(atStartUp.indexOf(".\n") + 1).simplified();
    QVERIFY2(said.contains(firstSentence), qPrintable(said + " | " + firstSentence));
    QCOMPARE(window->card(), QStringList(8, QString()));
    QCOMPARE(boxes_->seen().size(), 1);
    // The long text is cut at the window's edge, and can be read whole in
    // the status line's tooltip; the window keeps its size.
    QCoreApplication::processEvents();
    QCOMPARE(window->form()->size(), size);
    QCOMPARE(window->control("SimpleText")->toolTip(), said);

    // Further keys say it no more than once; the hints go on.
    QTest::keyClick(window->control("txtName"), Qt::Key_B);
    QCOMPARE(window->status(), said);
    window->control("txtWebsite")->setFocus();
    QCOMPARE(window->status(), "Enter Contact's Website");
}

void TestNoBook::movingThroughAFieldSaysNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier);
    QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
}

void TestNoBook::movingThroughAFieldSaysNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const auto window = openWindow("missing");
    window->control("txtName")->setFocus();

    QTest::keyClick(window->control("txtName"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(window->status(), "Input Name...");
}

QTEST_MAIN(TestNoBook)
#include "tst_mainwindow_no_book.moc"
