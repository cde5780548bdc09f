// An address book in the older Access format at start-up: the window offers
// to convert it; converting keeps the Access file byte for byte under a free
// name and opens the new book; declining, or a file that cannot be
// converted, leaves everything as it was and the window unusable.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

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

QTEST_MAIN(TestLegacyBook)
#include "tst_mainwindow_legacy.moc"
