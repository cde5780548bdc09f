// The window when saving fails or another program works on the same book:
// injected I/O faults, a writer that keeps the book locked, a card deleted
// by the other program, and two real program processes editing one card.
#include <sqlite3.h>

#include <QProcess>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/reliability/FaultVfs.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;
namespace faultvfs = reliability::faultvfs;

namespace {

// Sample cards 1 to count, with `name` typed over card 1's name.
QList<Card> renamedFirst(int count, const QString& name) {
    QList<Card> cards;
    for (int n = 1; n <= count; ++n) cards.append(sampleCard(n));
    cards[0][0] = name;
    return cards;
}

QList<Card> sampleCards(int count) { return renamedFirst(count, "Card 1"); }

// What the integrity check finds, run by another program that may write, as
// the program itself does; such a program first rolls back what a failed
// save left in the journal.
QString integrity(const QString& book) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(book.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString result = "cannot check";
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result;
}

}  // namespace

class TestWindowReliability : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void injectedFaultsDuringNext();
    void writerHoldsTheLockPastTheTimeout();
    void cardDeletedByTheOtherProgram_data();
    void cardDeletedByTheOtherProgram();
    void fieldChangedByTheOtherProgram_data();
    void fieldChangedByTheOtherProgram();
    void discardingTheDeletedCardFails_data();
    void discardingTheDeletedCardFails();
    void sessionManagerAsksToSave();
    void twoProgramProcessesEditOneCard();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestWindowReliability::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
}

void TestWindowReliability::cleanup() {
    faultvfs::disarm();
    boxes_.reset();
    folder_.reset();
}

// Next saves the typed name; its Nth write, sync, lock, truncate or journal
// deletion fails, for every N until the save goes through. The user is told,
// the card keeps the typed text, the file is sound and holds the old or the
// new name, and the next Next saves it.
void TestWindowReliability::injectedFaultsDuringNext() {
    // The window opens its book through SQLite's default VFS.
    faultvfs::install(true);
    const QString book = folder_->book();
    const QList<Card> before = sampleCards(3);
    const QList<Card> after = renamedFirst(3, "Typed");
    int injected = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the save never went through");
        QFile::remove(book);
        makeBook(book, 3);
        boxes_ = std::make_unique<MessageBoxes>();
        MainWindow window;
        window.type("txtName", "Typed");

        faultvfs::arm(n);
        window.click("cmdNext");
        faultvfs::disarm();
        if (!faultvfs::fired()) {
            QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
            QCOMPARE(readBook(book), after);
            break;
        }
        ++injected;
        const QString where = QString("failing call %1").arg(n);
        QVERIFY2(boxes_->seen().size() == 1, qPrintable(where));
        const QString told = boxes_->seen().first().text;
        QVERIFY2(told.contains('"' + book + '"') && told.contains("disk"),
                 qPrintable(where + ": " + told));
        QVERIFY2(integrity(book) == "ok", qPrintable(where));
        const auto rows = readBook(book);
        // Told that the save failed, the file holds the old name; told that
        // only reading the next card failed, the new one.
        const bool saveFailed = told.startsWith("Cannot save");
        QVERIFY2(rows == (saveFailed ? before : after), qPrintable(where + ": " + told));
        QCOMPARE(window.card(), onScreen(after[0]));

        window.click("cmdNext");
        QCOMPARE(boxes_->seen().size(), 1);
        QCOMPARE(readBook(book), after);
        QCOMPARE(window.card(), onScreen(after[1]));
    }
    qInfo("faults injected into the window's saves: %d", injected);
}

// Another program keeps the book locked longer than the window waits: the
// user is told the book is busy, the text stays, and Next saves once the
// lock is gone.
void TestWindowReliability::writerHoldsTheLockPastTheTimeout() {
    makeBook(folder_->book(), 3);
    MainWindow window;
    window.type("txtName", "Typed while locked");
    ExclusiveLock lock(folder_->book());

    window.click("cmdNext");

    QCOMPARE(boxes_->seen().size(), 1);
    const QString told = boxes_->seen().first().text;
    QVERIFY2(told.contains("locked by another program"), qPrintable(told));
    QVERIFY2(told.contains("Wait a moment, then try again"), qPrintable(told));
    QVERIFY2(told.contains("Your changes are still on the card"), qPrintable(told));
    QCOMPARE(window.shown("txtName"), "Typed while locked");

    lock.release();
    window.click("cmdNext");
    QCOMPARE(boxes_->seen().size(), 1);
    QCOMPARE(readBook(folder_->book()), renamedFirst(3, "Typed while locked"));
}

void TestWindowReliability::cardDeletedByTheOtherProgram_data() {
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("names");

    const QStringList kept = {"Card 2", "Card 3", "Typed"};
    const QStringList dropped = {"Card 2", "Card 3"};
    // Kept, the card is inserted last, and Next runs on from it: past the
    // last card, back onto it.
    QTest::newRow("Next, keep as new card") << "cmdNext"
                                            << "Keep as New Card"
                                            << "Typed" << kept;
    QTest::newRow("Next, discard") << "cmdNext"
                                   << "Discard"
                                   << "Card 2" << dropped;
    QTest::newRow("Exit, keep as new card") << "cmdExit"
                                            << "Keep as New Card"
                                            << "" << kept;
    QTest::newRow("Exit, discard") << "cmdExit"
                                   << "Discard"
                                   << "" << dropped;
}

// The other program deletes the card the user is typing into. Leaving the
// card says so and offers to keep the text as a new card; Cancel stays on
// the card with the text, and after the user's choice the window moves on
// (or closes).
void TestWindowReliability::cardDeletedByTheOtherProgram() {
    QFETCH(QString, leave);
    QFETCH(QString, choice);
    QFETCH(QString, shown);
    QFETCH(QStringList, names);
    makeBook(folder_->book(), 3);
    MainWindow window;
    window.type("txtName", "Typed");
    makeDatabase(folder_->book(), R"(DELETE FROM "Address" WHERE "Name" = 'Card 1')");

    boxes_->answer(QMessageBox::Cancel);
    window.click(leave);
    QTRY_COMPARE(boxes_->seen().size(), 1);
    const MessageBoxes::Box told = boxes_->seen().first();
    QVERIFY2(told.text.contains("Another program deleted this card"), qPrintable(told.text));
    QVERIFY(told.buttons.testFlag(QMessageBox::Discard));
    QVERIFY(!window.gone());
    QCOMPARE(window.shown("txtName"), "Typed");

    boxes_->answerWithButton(choice);
    window.click(leave);
    QTRY_COMPARE(boxes_->seen().size(), 2);
    if (leave == "cmdExit") {
        QTRY_VERIFY2(window.gone(), qPrintable(boxes_->texts()));
    } else {
        QCOMPARE(window.shown("txtName"), shown);
    }
    QCOMPARE(readNames(folder_->book()), names);
    QCOMPARE(boxes_->seen().size(), 2);
}

void TestWindowReliability::fieldChangedByTheOtherProgram_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other");

    const QString other = sampleCard(1)[7];
    QTest::newRow("keep my text") << "Keep My Text"
                                  << "Typed" << other + "\r\nName saved by another program: Theirs";
    QTest::newRow("take the other text") << "Take the Other Text"
                                         << "Theirs" << other;
}

// The other program saves the field the user is typing into: leaving the
// card shows the other text and asks; Cancel stays with the typed text, and
// either choice keeps what the user chose, the other text not lost.
void TestWindowReliability::fieldChangedByTheOtherProgram() {
    QFETCH(QString, choice);
    QFETCH(QString, name);
    QFETCH(QString, other);
    makeBook(folder_->book(), 3);
    MainWindow window;
    window.type("txtName", "Typed");
    makeDatabase(folder_->book(),
                 R"(UPDATE "Address" SET "Name" = 'Theirs' WHERE "Name" = 'Card 1')");

    boxes_->answer(QMessageBox::Cancel);
    window.click("cmdNext");
    QTRY_COMPARE(boxes_->seen().size(), 1);
    QVERIFY2(boxes_->seen().first().text.contains("\"Theirs\""),
             qPrintable(boxes_->seen().first().text));
    QCOMPARE(window.shown("txtName"), "Typed");
    QCOMPARE(readBook(folder_->book()).first()[0], "Theirs");

    boxes_->answerWithButton(choice);
    window.click("cmdNext");
    QTRY_COMPARE(boxes_->seen().size(), 2);
    QCOMPARE(window.shown("txtName"), "Card 2");
    const auto stored = readBook(folder_->book()).first();
    QCOMPARE(stored[0], name);
    QCOMPARE(stored[7], other);
}

void TestWindowReliability::discardingTheDeletedCardFails_data() {
    QTest::addColumn<QString>("leave");
    QTest::newRow("Next") << "cmdNext";
    QTest::newRow("Exit") << "cmdExit";
}

// The other program deletes the card the user is typing into, then holds the
// book locked while the user answers Discard: the user is told the book is
// busy, the window stays with the text, and the card can still be kept.
void TestWindowReliability::discardingTheDeletedCardFails() {
    QFETCH(QString, leave);
    const QString book = folder_->book();
    makeBook(book, 3);
    MainWindow window;
    window.type("txtName", "Typed");
    makeDatabase(book, R"(DELETE FROM "Address" WHERE "Name" = 'Card 1')");

    std::optional<ExclusiveLock> lock;
    boxes_->answer([&](const MessageBoxes::Box& box) {
        if (!box.text.contains("Another program deleted this card")) return QMessageBox::Ok;
        lock.emplace(book);
        return QMessageBox::Discard;
    });
    window.click(leave);
    QTRY_COMPARE(boxes_->seen().size(), 2);
    const QString told = boxes_->seen().last().text;
    QVERIFY2(told.contains("locked by another program"), qPrintable(told));
    QVERIFY(!window.gone());
    QCOMPARE(window.shown("txtName"), "Typed");

    lock.reset();
    boxes_->answerWithButton("Keep as New Card");
    window.click(leave);
    QTRY_COMPARE(boxes_->seen().size(), 3);
    QCOMPARE(readNames(book), QStringList({"Card 2", "Card 3", "Typed"}));
}

// The session manager asks the program to save: the card being typed is
// saved and stays shown; when the book is locked the user is told and the
// text stays.
void TestWindowReliability::sessionManagerAsksToSave() {
    makeBook(folder_->book(), 3);
    MainWindow window;
    window.type("txtName", "Typed");
    {
        ExclusiveLock lock(folder_->book());
        window->commitData();
    }
    QCOMPARE(boxes_->seen().size(), 1);
    QVERIFY2(boxes_->seen().first().text.contains("locked by another program"),
             qPrintable(boxes_->texts()));
    QCOMPARE(readBook(folder_->book()), sampleCards(3));

    window->commitData();

    QCOMPARE(boxes_->seen().size(), 1);
    QCOMPARE(readBook(folder_->book()), renamedFirst(3, "Typed"));
    QVERIFY(!window.gone());
    QCOMPARE(window.shown("txtName"), "Typed");
}

// Two program processes on one book, each typing into another field of the
// first card; both then exit, saving. Both edits are in the file.
void TestWindowReliability::twoProgramProcessesEditOneCard() {
    makeBook(folder_->book(), 3);
    QProcess first;
    QProcess second;
    for (QProcess* program : {&first, &second}) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program->setProcessEnvironment(environment);
        program->setWorkingDirectory(QDir::currentPath());
    }
    first.start(CORVELLO_TEST_DRIVER, {"txtName", "Named by the first"});
    second.start(CORVELLO_TEST_DRIVER, {"txtEmail", "second@mail.example"});
    // Both have the book open, with their edit typed and not yet saved.
    for (QProcess* program : {&first, &second}) {
        QVERIFY(program->waitForStarted());
        while (!program->canReadLine()) QVERIFY(program->waitForReadyRead(20000));
        QCOMPARE(program->readLine().trimmed(), "typed");
    }
    QCOMPARE(readBook(folder_->book()), sampleCards(3));

    for (QProcess* program : {&first, &second}) program->write("exit\n");
    for (QProcess* program : {&first, &second}) {
        QVERIFY(program->waitForFinished(20000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        QCOMPARE(program->readAllStandardOutput(), QByteArray());
    }

    QList<Card> expected = renamedFirst(3, "Named by the first");
    expected[0][5] = "second@mail.example";
    QCOMPARE(readBook(folder_->book()), expected);
    QCOMPARE(integrity(folder_->book()), "ok");
}

QTEST_MAIN(TestWindowReliability)
#include "tst_window_reliability.moc"
