// When the book cannot be used or a save fails: the user is told, the window
// keeps running, and nothing typed is lost without the user's say.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Books.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// The file's bytes, or an empty array when there is no file.
QByteArray contents(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

class TestFailures : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unusableBook_data();
    void unusableBook();
    void workingFolderRemoved();
    void readOnlyBook();
    void numberColumnOpensReadOnly();
    void saveFailsDuringNext();
    void saveFailsWhileClosing_data();
    void saveFailsWhileClosing();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestFailures::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
}

void TestFailures::cleanup() {
    boxes_.reset();
    folder_.reset();
}

void TestFailures::unusableBook_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QString() << QByteArray() << "does not exist";
    QTest::newRow("not a database")
        << QString() << QByteArray("Name,Address\r\nSomeone,Somewhere\r\n") << "not a database";
    QTest::newRow("no table \"Address\"")
        << "CREATE TABLE Contacts (Name TEXT)" << QByteArray() << "Address";
    QTest::newRow("column \"Fax\" missing")
        << R"(CREATE TABLE "Address" ("Name" TEXT, "Address" TEXT, "Work" TEXT, "Home" TEXT,)"
           R"( "Email" TEXT, "Website" TEXT, "Other" TEXT))"
        << QByteArray() << "Fax";
}

// The window opens with empty, read-only fields and says once, with the
// book's full path, what is wrong. The commands change nothing; Exit works.
void TestFailures::unusableBook() {
    QFETCH(QString, sql);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString book = folder_->book();
    if (!sql.isEmpty()) makeDatabase(book, sql);
    if (!bytes.isEmpty()) {
        QFile out(book);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QByteArray before = contents(book);

    MainWindow window;
    QTRY_COMPARE(boxes_->seen().size(), 1);
    const MessageBoxes::Box told = boxes_->seen().first();
    QCOMPARE(told.icon, QMessageBox::Warning);
    QVERIFY2(told.text.contains('"' + book + '"'), qPrintable(told.text));
    QVERIFY2(told.text.contains(reason, Qt::CaseInsensitive), qPrintable(told.text));
    QCOMPARE(window.card(), kEmptyCard);
    for (const QString& field : MainWindow::fields()) QVERIFY(window.fieldReadOnly(field));
    QCOMPARE(window.focused(), "txtName");

    QTest::keyClicks(window.control("txtName"), "typed");
    for (const char* button :
         {"cmdAdd", "cmdNext", "cmdPrevious", "cmdFirst", "cmdLast", "cmdDelete"}) {
        window.click(button);
        QCOMPARE(window.card(), kEmptyCard);
    }
    const qsizetype toldBeforeExit = boxes_->seen().size();
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());

    QCOMPARE(boxes_->seen().size(), toldBeforeExit);
    QCOMPARE(QFile::exists(book), !before.isEmpty());
    QCOMPARE(contents(book), before);
}

// The folder the program was started in is gone: the window still opens,
// unusable, and says which book it could not open.
void TestFailures::workingFolderRemoved() {
    QVERIFY(QDir().rmdir(QDir::currentPath()));

    MainWindow window;

    QTRY_COMPARE(boxes_->seen().size(), 1);
    const MessageBoxes::Box told = boxes_->seen().first();
    QCOMPARE(told.icon, QMessageBox::Warning);
    QVERIFY2(told.text.contains("Address.mdb"), qPrintable(told.text));
    for (const QString& field : MainWindow::fields()) QVERIFY(window.fieldReadOnly(field));
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());
}

// A book that cannot be written can be looked through; the user is told so
// at once, and typing changes nothing.
void TestFailures::readOnlyBook() {
    makeBook(folder_->book(), 5);
    const QString cannot = folder_->makeReadOnly();
    if (!cannot.isEmpty()) QSKIP(qPrintable("cannot make the book read-only here: " + cannot));
    const QString book = folder_->book();
    const QByteArray before = contents(book);

    MainWindow window;
    QTRY_COMPARE(boxes_->seen().size(), 1);
    QVERIFY2(boxes_->seen().first().text.contains("read-only"), qPrintable(boxes_->texts()));
    QVERIFY2(boxes_->seen().first().text.contains(book), qPrintable(boxes_->texts()));
    QCOMPARE(window.card(), onScreen(sampleCard(1)));
    for (const QString& field : MainWindow::fields()) QVERIFY(window.fieldReadOnly(field));

    QTest::keyClicks(window.control("txtName"), "typed");
    QCOMPARE(window.shown("txtName"), "Card 1");
    window.click("cmdNext");
    QCOMPARE(window.card(), onScreen(sampleCard(2)));
    window.click("cmdDelete");
    window.click("cmdAdd");
    QCOMPARE(window.card(), onScreen(sampleCard(2)));
    const qsizetype toldBeforeExit = boxes_->seen().size();
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());

    QCOMPARE(boxes_->seen().size(), toldBeforeExit);
    QCOMPARE(contents(book), before);
}

// A column declared as a number would turn typed "007" into 7: the book
// opens read-only and the message says which column is why.
void TestFailures::numberColumnOpensReadOnly() {
    testsupport::makeDatabase(
        folder_->book().toStdString(),
        R"(CREATE TABLE "Address" ("Name" TEXT, "Address" TEXT, "Work" TEXT, "Home" INTEGER,)"
        R"( "Fax" TEXT, "Email" TEXT, "Website" TEXT, "Other" TEXT);)"
        R"(INSERT INTO "Address" ("Name", "Home") VALUES ('Bond', '020 7946 0000'))");
    const QByteArray before = contents(folder_->book());

    MainWindow window;
    QTRY_COMPARE(boxes_->seen().size(), 1);
    const QString told = boxes_->seen().first().text;
    QVERIFY2(told.contains("read-only") && told.contains("\"Home\"") && told.contains("INTEGER"),
             qPrintable(told));
    QCOMPARE(window.shown("txtHomePhone"), "020 7946 0000");
    QVERIFY(window.fieldReadOnly("txtHomePhone"));
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());
    QCOMPARE(contents(folder_->book()), before);
}

// Another program holds the book locked: the move fails after the busy
// timeout, the card stays with the typed text, and the next Next saves it.
void TestFailures::saveFailsDuringNext() {
    makeBook(folder_->book(), 5);
    MainWindow window;
    window.type("txtName", "Typed while locked");
    ExclusiveLock lock(folder_->book());

    window.click("cmdNext");

    QCOMPARE(boxes_->seen().size(), 1);
    QCOMPARE(boxes_->seen().first().icon, QMessageBox::Warning);
    QVERIFY2(boxes_->seen().first().text.contains(folder_->book()), qPrintable(boxes_->texts()));
    Card expected = onScreen(sampleCard(1));
    expected[0] = "Typed while locked";
    QCOMPARE(window.card(), expected);

    lock.release();
    window.click("cmdNext");
    QCOMPARE(window.card(), onScreen(sampleCard(2)));
    QCOMPARE(readNames(folder_->book()),
             QStringList({"Typed while locked", "Card 2", "Card 3", "Card 4", "Card 5"}));
    QCOMPARE(boxes_->seen().size(), 1);
}

void TestFailures::saveFailsWhileClosing_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("savedName");

    QTest::newRow("Exit button, Cancel") << "cmdExit" << int(QMessageBox::Cancel) << "Card 1";
    QTest::newRow("close box, Retry once unlocked")
        << "close box" << int(QMessageBox::Retry) << "Typed before closing";
    QTest::newRow("File > Exit, Discard") << "mnuExit" << int(QMessageBox::Discard) << "Card 1";
}

// The user is asked Retry / Discard / Cancel. Cancel keeps the window open
// with the text (a later close saves it); Retry after the lock has gone
// saves and closes; Discard closes without saving.
void TestFailures::saveFailsWhileClosing() {
    QFETCH(QString, way);
    QFETCH(int, choice);
    QFETCH(QString, savedName);
    makeBook(folder_->book(), 5);
    MainWindow window;
    window.type("txtName", "Typed before closing");
    ExclusiveLock lock(folder_->book());
    boxes_->answer([&](const MessageBoxes::Box&) {
        if (choice == QMessageBox::Retry) lock.release();
        return QMessageBox::StandardButton(choice);
    });

    if (way == "cmdExit") {
        window.click("cmdExit");
    } else if (way == "mnuExit") {
        window->findChild<QAction*>("mnuExit")->trigger();
    } else {
        window->windowHandle()->close();
    }

    QTRY_COMPARE(boxes_->seen().size(), 1);
    QCOMPARE(boxes_->seen().first().buttons,
             QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY2(boxes_->seen().first().text.contains(folder_->book()), qPrintable(boxes_->texts()));
    if (choice == QMessageBox::Cancel) {
        QVERIFY(!window.gone());
        QVERIFY(window->isVisible());
        QCOMPARE(window.shown("txtName"), "Typed before closing");
        lock.release();
        QCOMPARE(readNames(folder_->book()).first(), "Card 1");
        window->windowHandle()->close();
        savedName = "Typed before closing";
    }
    QTRY_VERIFY(window.gone());
    lock.release();
    QCOMPARE(readNames(folder_->book()),
             QStringList({savedName, "Card 2", "Card 3", "Card 4", "Card 5"}));
    QCOMPARE(boxes_->seen().size(), 1);
}

QTEST_MAIN(TestFailures)
#include "tst_mainwindow_failures.moc"
