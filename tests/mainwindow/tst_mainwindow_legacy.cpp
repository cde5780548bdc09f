// An address book in the older Access format at start-up: the window offers
// to convert it; converting keeps the Access file byte for byte under a free
// name and opens the new book; declining, or a file that cannot be
// converted, leaves everything as it was and the window unusable.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <thread>

#include "files/Identity.h"
#include "mainwindow/LegacyConversion.h"
#include "mainwindow/ReplaceAccessBook.h"

#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

const QString kTextBook = QStringLiteral(JET_FIXTURES "/address_jet4_text.mdb");

QByteArray contents(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
}

// Every name in the current folder, hidden ones too.
QStringList folderNames() {
    return QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// The cards of address_jet4_text.mdb as the new book holds them: a value
// that the Access book does not hold reads as empty text.
QList<Card> textBookCards() {
    return {
        {"Ada Example", "1 Main Street\r\nSpringfield", "555-0100", "555-0101", "555-0102",
         "ada@example.com", "http://www.example.com/", "First card"},
        {"Zoë Ünal-Šimić", "Große Straße 5\r\n80331 München", "+49 89 1234", "", "",
         "zoë@example.org", "http://example.org/ü", "Привет, 世界 — € ½"},
        {"Only Name", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""},
        {QString(255, 'N'), "Line 1\r\n\r\nLine 3 after a blank line", "  padded  ", "tab\there",
         "O'Brien, \"Pat\"", "back\\slash", "http://example.com/?a=1&b=2",
         QString("0123456789").repeated(25) + "abcde"},
        {"Last Card", "Trailing CRLF\r\n", "1", "2", "3", "last@example.com", "", "Ends here."},
    };
}

}  // namespace

class TestLegacyBook : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void convertsAndKeepsTheAccessFile_data();
    void convertsAndKeepsTheAccessFile();
    void accessFileLeftAsItWas_data();
    void accessFileLeftAsItWas();
    void slowConversionShowsProgressAndCancels();
    void convertedMeanwhileByAnotherWindow();
    void replacingKeepsOnlyTheAccessFile();
    void notAFileIsNoAccessBook();
    void converterEndsWithTheProgram();
    void nothingLeftWhenEndedWhileNaming();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestLegacyBook::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
}

void TestLegacyBook::cleanup() {
    boxes_.reset();
    folder_.reset();
}

void TestLegacyBook::convertsAndKeepsTheAccessFile_data() {
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("kept");

    QTest::newRow("name free") << QStringList() << "Address (Access).mdb";
    QTest::newRow("name taken") << QStringList{"Address (Access).mdb"} << "Address (Access 2).mdb";
}

void TestLegacyBook::convertsAndKeepsTheAccessFile() {
    QFETCH(QStringList, taken);
    QFETCH(QString, kept);
    const QString book = folder_->book();
    QVERIFY(QFile::copy(kTextBook, book));
    for (const QString& name : taken) write(name, "someone else's file");
    boxes_->answer([](const MessageBoxes::Box& box) {
        return box.icon == QMessageBox::Question ? QMessageBox::Yes : QMessageBox::Ok;
    });

    MainWindow window;
    QTRY_COMPARE(boxes_->seen().size(), 2);
    const MessageBoxes::Box offer = boxes_->seen().at(0);
    QCOMPARE(offer.icon, QMessageBox::Question);
    QVERIFY2(offer.text.contains("older Access format"), qPrintable(offer.text));
    QVERIFY2(offer.text.contains('"' + book + '"'), qPrintable(offer.text));
    const MessageBoxes::Box done = boxes_->seen().at(1);
    QCOMPARE(done.icon, QMessageBox::Information);
    QVERIFY2(done.text.contains('"' + QDir::current().absoluteFilePath(kept) + '"'),
             qPrintable(done.text));

    QCOMPARE(window.card(),
             (QStringList{"Ada Example", "1 Main Street\nSpringfield", "555-0100", "555-0101",
                          "555-0102", "ada@example.com", "http://www.example.com/", "First card"}));
    for (const QString& field : MainWindow::fields()) QVERIFY(!window.fieldReadOnly(field));
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());

    QCOMPARE(contents(kept), contents(kTextBook));
    for (const QString& name : taken) QCOMPARE(contents(name), "someone else's file");
    QCOMPARE(readBook(book), textBookCards());
    QStringList expected = taken + QStringList{"Address.mdb", kept};
    expected.sort();
    QCOMPARE(folderNames(), expected);
}

void TestLegacyBook::accessFileLeftAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("told");  // in a warning after the offer; none if empty

    const QByteArray whole = contents(kTextBook);
    QTest::newRow("declined") << whole << QMessageBox::No << QString();
    QTest::newRow("cut within a page") << whole.left(26 * 4096 + 3000) << QMessageBox::Yes
                                       << "damaged or not a readable Access database";
    QTest::newRow("no table \"Address\"") << contents(JET_FIXTURES "/test2V1997.mdb")
                                          << QMessageBox::Yes << "it has no table \"Address\"";
}

// The window opens as for any unusable book, and the only messages are the
// offer and what went wrong: not the failure to open the Access file.
void TestLegacyBook::accessFileLeftAsItWas() {
    QFETCH(QByteArray, bytes);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, told);
    const QString book = folder_->book();
    write(book, bytes);
    boxes_->answer([answer](const MessageBoxes::Box& box) {
        return box.icon == QMessageBox::Question ? answer : QMessageBox::Ok;
    });

    MainWindow window;
    QTRY_VERIFY(!boxes_->seen().isEmpty());
    // Whatever the window queued on showing has been done.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes_->seen().first().icon, QMessageBox::Question);
    QCOMPARE(boxes_->seen().size(), told.isEmpty() ? 1 : 2);
    if (!told.isEmpty()) {
        const MessageBoxes::Box warning = boxes_->seen().at(1);
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QVERIFY2(warning.text.contains('"' + book + "\" could not be converted"),
                 qPrintable(warning.text));
        QVERIFY2(warning.text.contains(told), qPrintable(warning.text));
        QVERIFY2(warning.text.contains("The Access file has not been changed."),
                 qPrintable(warning.text));
    }
    QCOMPARE(window.card(), QStringList(8));
    for (const QString& field : MainWindow::fields()) QVERIFY(window.fieldReadOnly(field));
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());

    QCOMPARE(contents(book), bytes);
    QCOMPARE(folderNames(), QStringList{"Address.mdb"});
}

// A record of properties stated as 0 bytes long sends libmdb into an endless
// loop, so converting runs until its time limit; the progress dialog comes
// up, and its Cancel stops it.
void TestLegacyBook::slowConversionShowsProgressAndCancels() {
    const QString book = folder_->book();
    QByteArray bytes = contents(kTextBook);
    bytes.replace(0x17da5, 6, QByteArray("\0\0\0\0\7\0", 6));
    write(book, bytes);
    boxes_->answer(QMessageBox::Yes);
    bool progressShown = false;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, this, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress || !progress->isVisible()) return;
        progressShown = true;
        progress->findChild<QPushButton*>()->click();
    });
    cancel.start(10);
    QElapsedTimer clock;
    clock.start();

    MainWindow window;
    QVERIFY(progressShown);
    // Well before the reading's time limit of ten seconds.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes_->seen().size(), 1);
    for (const QString& field : MainWindow::fields()) QVERIFY(window.fieldReadOnly(field));
    QCOMPARE(contents(book), bytes);
    QCOMPARE(folderNames(), QStringList{"Address.mdb"});
}

// Another window converts the same Access book while this one is asked:
// this one must not keep the other's new book as an Access file, nor report
// a failure, but open the converted book.
void TestLegacyBook::convertedMeanwhileByAnotherWindow() {
    const QString book = folder_->book();
    QVERIFY(QFile::copy(kTextBook, book));
    const QList<Card> others = {sampleCard(1), sampleCard(2)};
    boxes_->answer([&](const MessageBoxes::Box& box) {
        if (box.icon != QMessageBox::Question) return QMessageBox::Ok;
        // What the other window's conversion leaves.
        ::link("Address.mdb", "Address (Access).mdb");
        makeBook("converted.mdb", others);
        ::rename("converted.mdb", "Address.mdb");
        return QMessageBox::Yes;
    });

    MainWindow window;
    QTRY_COMPARE(boxes_->seen().size(), 2);
    QCoreApplication::sendPostedEvents();
    const MessageBoxes::Box told = boxes_->seen().at(1);
    QCOMPARE(told.icon, QMessageBox::Information);
    QVERIFY2(told.text.contains('"' + book + "\" has been converted meanwhile"),
             qPrintable(boxes_->texts()));
    QCOMPARE(window.card(), onScreen(sampleCard(1)));
    for (const QString& field : MainWindow::fields()) QVERIFY(!window.fieldReadOnly(field));
    window.click("cmdExit");
    QTRY_VERIFY(window.gone());

    QCOMPARE(boxes_->seen().size(), 2);
    QCOMPARE(contents("Address (Access).mdb"), contents(kTextBook));
    QCOMPARE(readBook(book), others);
    QCOMPARE(folderNames(), (QStringList{"Address (Access).mdb", "Address.mdb"}));
}

// The same, found only once this window's conversion is done: the other
// window's new book is neither kept as the Access file nor replaced.
void TestLegacyBook::replacingKeepsOnlyTheAccessFile() {
    const QString book = folder_->book();
    QVERIFY(QFile::copy(kTextBook, book));
    const auto access = files::identityOf(book.toStdString());
    QVERIFY(access);
    QCOMPARE(::link("Address.mdb", "Address (Access).mdb"), 0);
    const QList<Card> others = {sampleCard(1)};
    makeBook("other.mdb", others);
    QCOMPARE(::rename("other.mdb", "Address.mdb"), 0);
    makeBook("mine.mdb", {sampleCard(2)});

    const auto kept = replaceAccessBook(book.toStdString(), "mine.mdb", *access);
    QVERIFY(!kept);
    QCOMPARE(readBook(book), others);
    QCOMPARE(contents("Address (Access).mdb"), contents(kTextBook));
    QCOMPARE(folderNames(), (QStringList{"Address (Access).mdb", "Address.mdb", "mine.mdb"}));
}

// A named pipe is no Access book, and finding that out must not wait for a
// writer. After a while the test opens it for writing itself, again and
// again, so that a fault fails instead of hanging.
void TestLegacyBook::notAFileIsNoAccessBook() {
    const std::filesystem::path book = folder_->book().toStdString();
    QVERIFY(::mkfifo(book.c_str(), 0600) == 0);
    std::atomic<bool> done = false;
    std::thread rescue([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < giveUp) continue;
            const int writer = ::open(book.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
    });
    QElapsedTimer clock;
    clock.start();
    QWidget parent;
    const LegacyConversion result = offerLegacyConversion(&parent, book);
    const qint64 elapsed = clock.elapsed();
    done = true;
    rescue.join();
    QVERIFY(result == LegacyConversion::NotLegacy);
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    QVERIFY(boxes_->seen().isEmpty());
}

namespace {

// The processes whose parent is `parent`, from /proc.
QList<pid_t> childrenOf(pid_t parent) {
    QList<pid_t> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold spaces, not ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toInt() == parent) children.append(pid);
    }
    return children;
}

// Gone, or a zombie that nobody has reaped yet: it runs no more.
bool ended(pid_t pid) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

}  // namespace

// The program ended by a signal while converting: the converter must end
// too, and leave no file behind, rather than run on to its time limit.
void TestLegacyBook::converterEndsWithTheProgram() {
    const QString book = folder_->book();
    QByteArray bytes = contents(kTextBook);
    // libmdb loops for ever on this one, until the reading's time limit.
    bytes.replace(0x17da5, 6, QByteArray("\0\0\0\0\7\0", 6));
    write(book, bytes);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(CONVERT_AND_WAIT, {book});
    QVERIFY(program.waitForStarted());
    QList<pid_t> converters;
    QTRY_VERIFY_WITH_TIMEOUT(!(converters = childrenOf(program.processId())).isEmpty(), 10000);

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(ended(converters.first()), 2000);
    QCOMPARE(contents(book), bytes);
    QTRY_COMPARE(folderNames(), QStringList{"Address.mdb"});
}

// The program ended by a signal at the moment a file of the conversion gets
// its name on a slow file system (link() slow and uninterruptible): the
// converter ends too, and no hidden file is left behind.
void TestLegacyBook::nothingLeftWhenEndedWhileNaming() {
    const QString book = folder_->book();
    write(book, contents(kTextBook));
    const QString mark = QDir::temp().absoluteFilePath(
        "corvello-linking-" + QString::number(QCoreApplication::applicationPid()));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LD_PRELOAD", SLOW_LINK);
    environment.insert("SLOW_LINK_MARK", mark);
    environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    program.setProcessEnvironment(environment);
    program.start(CONVERT_AND_WAIT, {book});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 10000);
    const QList<pid_t> converters = childrenOf(program.processId());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished());
    for (const pid_t converter : converters) QTRY_VERIFY_WITH_TIMEOUT(ended(converter), 5000);
    // Whatever the slow link still does has ended by then.
    QTest::qWait(2000);
    const QStringList hidden = QDir::current().entryList(QDir::Hidden | QDir::Files);
    QStringList left;
    for (const QString& name : hidden) {
        if (name.startsWith('.')) left.append(name);
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    QFile::remove(mark);
}

QTEST_MAIN(TestLegacyBook)
#include "tst_mainwindow_legacy.moc"
