// The desktop entry's command line opens the user's own book in
// $XDG_DATA_HOME. The first time that book does not exist: the message that
// says so makes a new, empty book there, folder and all, with its button
// "Create Empty Book" and opens it; every other way out of the message makes
// nothing. The window runs in this process, on the offscreen platform.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CommandLine.h"
#include "mainwindow/Form1.h"
#include "tests/support/Cards.h"

namespace {

// The arguments of the desktop entry's Exec line, after the program's name.
QStringList execArguments() {
    QFile entry(DESKTOP_ENTRY);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) qFatal("cannot read the entry");
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (!line.startsWith("Exec=")) continue;
        QStringList words = QString::fromUtf8(line.mid(5)).split(' ', Qt::SkipEmptyParts);
        if (words.value(0) != "corvello") qFatal("the entry does not start corvello");
        words.removeFirst();
        return words;
    }
    qFatal("the entry has no Exec line");
}

// How a book file is laid out: its schema and header values.
QStringList layoutOf(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList layout;
    const char* queries[] = {
        "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM "
        "sqlite_master ORDER BY name",
        "PRAGMA user_version", "PRAGMA application_id", "PRAGMA journal_mode", "PRAGMA page_size"};
    for (const char* query : queries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            layout.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return layout;
}

// Answers the first modal message box the way the user does, and keeps its text.
class Answer : public QObject {
public:
    explicit Answer(QString way) : way_(std::move(way)) {
        connect(&timer_, &QTimer::timeout, this, &Answer::poll);
        timer_.start(10);
    }
    QString text;

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !text.isEmpty()) return;
        text = box->text() + '\n' + box->informativeText();
        if (way_ == "Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (way_ == "Return") {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (way_ == "close box") {
            box->close();
        } else {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == way_) button->click();
            }
        }
    }

    QString way_;
    QTimer timer_;
};

// Answers the offer with Import Contacts… once, chooses `file` in the file
// chooser, presses OK on every other message and Escape on the offer when it
// comes again. Keeps the texts of the messages.
class ImportAnswers : public QObject {
public:
    explicit ImportAnswers(QString file) : file_(std::move(file)) {
        connect(&timer_, &QTimer::timeout, this, &ImportAnswers::poll);
        timer_.start(10);
    }
    QStringList texts;
    int offers = 0;
    bool progressShown = false;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == answered_) return;
        // The chooser is asked again until it closes: it may not take the
        // file before it has read its folder.
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->selectFile(file_);
            static_cast<QDialog*>(chooser)->accept();
            return;
        }
        answered_ = modal;
        if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            progressShown = true;
            for (auto* button : progress->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel") button->click();
            }
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        texts.append(box->text() + '\n' + box->informativeText());
        QAbstractButton* import = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QString::fromUtf8("Import Contacts…")) import = button;
        }
        if (!import) {
            box->button(QMessageBox::Ok)->click();
        } else if (++offers == 1) {
            import->click();
        } else {
            QTest::keyClick(box, Qt::Key_Escape);
        }
    }

    QString file_;
    QPointer<QWidget> answered_;
    QTimer timer_;
};

}  // namespace

class TestUserBook : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entryOpensTheUserBook();
    void userBookNeedsAnAbsoluteFolder_data();
    void userBookNeedsAnAbsoluteFolder();
    void missingBookOffer_data();
    void missingBookOffer();
    void importContacts_data();
    void importContacts();
    void importCancelled();

private:
    QString userBook() const { return folder_->filePath("data/corvello/Address.mdb"); }

    std::unique_ptr<QTemporaryDir> folder_;
};

void TestUserBook::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    qputenv("XDG_DATA_HOME", folder_->filePath("data").toUtf8());
}

void TestUserBook::cleanup() {
    qunsetenv("XDG_DATA_HOME");
    folder_.reset();
}

void TestUserBook::entryOpensTheUserBook() {
    std::vector<std::string> words;
    for (const QString& word : execArguments()) words.push_back(word.toStdString());

    const auto request = app::parseCommandLine({words.begin(), words.end()});

    const auto* open = std::get_if<app::OpenBook>(&request);
    QVERIFY(open);
    QCOMPARE(QString::fromStdString(open->file.string()), userBook());
    QVERIFY(open->userBook);
}

// Without XDG_DATA_HOME, the book is under HOME; a HOME that is empty, unset
// or relative would put it relative to the current folder, which is refused.
void TestUserBook::userBookNeedsAnAbsoluteFolder_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QString>("opens");  // empty when refused

    const QByteArray unset = "(unset)";
    QTest::newRow("HOME set") << QByteArray("/home/ann") << unset
                              << "/home/ann/.local/share/corvello/Address.mdb";
    QTest::newRow("relative XDG_DATA_HOME") << QByteArray("/home/ann") << QByteArray("data")
                                            << "/home/ann/.local/share/corvello/Address.mdb";
    QTest::newRow("HOME empty") << QByteArray("") << unset << QString();
    QTest::newRow("HOME unset") << unset << unset << QString();
    QTest::newRow("both relative") << QByteArray("ann") << QByteArray("data") << QString();
}

void TestUserBook::userBookNeedsAnAbsoluteFolder() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, opens);
    const QByteArray savedHome = qgetenv("HOME");
    const auto set = [](const char* name, const QByteArray& value) {
        if (value == "(unset)")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("HOME", home);
    set("XDG_DATA_HOME", dataHome);

    const auto request = app::parseCommandLine({"--user-book"});
    qputenv("HOME", savedHome);

    if (opens.isEmpty()) {
        const auto* error = std::get_if<app::UsageError>(&request);
        QVERIFY(error);
        QVERIFY2(QString::fromStdString(error->message).contains("Set HOME to your home folder"),
                 error->message.c_str());
    } else {
        const auto* open = std::get_if<app::OpenBook>(&request);
        QVERIFY(open);
        QCOMPARE(QString::fromStdString(open->file.string()), opens);
    }
}

void TestUserBook::missingBookOffer_data() {
    QTest::addColumn<bool>("usersOwn");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("made");

    QTest::newRow("Create Empty Book") << true << "Create Empty Book" << true;
    QTest::newRow("OK") << true << "OK" << false;
    QTest::newRow("default button: Create Empty Book") << true << "Return" << true;
    QTest::newRow("Escape") << true << "Escape" << false;
    QTest::newRow("close box") << true << "close box" << false;
    QTest::newRow("named book: Create Empty Book") << false << "Create Empty Book" << true;
    QTest::newRow("named book: default button OK") << false << "Return" << false;
    QTest::newRow("named book: Escape") << false << "Escape" << false;
}

void TestUserBook::missingBookOffer() {
    QFETCH(bool, usersOwn);
    QFETCH(QString, way);
    QFETCH(bool, made);
    Answer answer(way);
    QPointer<Form1> form = new Form1;
    const QString book = usersOwn ? userBook() : folder_->filePath("named/Address.mdb");
    if (!usersOwn) QVERIFY(QDir(folder_->path()).mkdir("named"));

    form->openBook(book.toStdString(), usersOwn ? NewBookFolder::Make : NewBookFolder::MustExist);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QTRY_VERIFY(!answer.text.isEmpty());
    QVERIFY2(answer.text.contains('"' + book + "\": the file does not exist"),
             qPrintable(answer.text));
    auto* name = form->findChild<QLineEdit*>("txtName");
    if (!made) {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QFile::exists(folder_->filePath("data")));
        QVERIFY(!QFile::exists(book));
        QVERIFY(name->isReadOnly());
        delete form;
        return;
    }
    QTRY_VERIFY(!name->isReadOnly());
    QCOMPARE(name->text(), QString());
    const QString madeByTool = folder_->filePath("tool.mdb");
    QProcess tool;
    tool.start(CORVELLO_DB, {"create", madeByTool});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(layoutOf(book), layoutOf(madeByTool));

    name->setFocus();
    QTest::keyClicks(name, "First card");
    form->close();
    QTRY_VERIFY(form.isNull());
    QCOMPARE(testsupport::readNames(book), QStringList{"First card"});
}

void TestUserBook::importContacts_data() {
    QTest::addColumn<QByteArray>("contents");
    // The first card of the book made and the number of its cards, or none
    // when the file is refused.
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("cards");
    // What the summary or the refusal says.
    QTest::addColumn<QStringList>("says");

    const auto fixture = [](const char* name) {
        QFile file(QString(JET_FIXTURES) + '/' + name);
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", name);
        return file.readAll();
    };
    QTest::newRow("vCard file")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\n"
               "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zo\xc3\xab \xc3\x85lund\r\n"
               "END:VCARD\r\n")
        << "Ann Lee" << 2 << QStringList{"2 added, 0 updated, 0 unchanged"};
    QTest::newRow("CSV file") << QByteArray(
                                     "Name,Address,Work,Home,Fax,Email,Website,Other\r\n"
                                     "Bo Berg,,,,,bo@example.org,,\r\n")
                              << "Bo Berg" << 1 << QStringList{"1 added"};
    QTest::newRow("Access book") << fixture("address_jet4_text.mdb") << "Ada Example" << 6
                                 << QStringList{"Imported 6 cards"};
    QTest::newRow("vCard cut short")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Berg\r\n")
        << QString() << 0 << QStringList{"line", "Nothing was imported"};
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QString() << 0
                               << QStringList{"no text file"};
    QTest::newRow("Access book without the table")
        << fixture("test2V1997.mdb") << QString() << 0 << QStringList{"no table \"Address\""};
}

// Import Contacts… makes the user's book, folder and all, from the file
// chosen, with corvello-db import's code, says what came over and opens
// the book; a file that cannot be imported is refused with its name and
// line, nothing is made, and the offer comes again.
void TestUserBook::importContacts() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, first);
    QFETCH(int, cards);
    QFETCH(QStringList, says);
    const QString source = folder_->filePath("contacts file");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    ImportAnswers answers(source);
    QPointer<Form1> form = new Form1;

    form->openBook(*app::userBook(), NewBookFolder::Make);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    const bool made = cards > 0;
    QTRY_COMPARE(answers.offers, made ? 1 : 2);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(answers.texts.size(), 2 + (made ? 0 : 1));
    const QString told = answers.texts[1];
    QVERIFY2(told.contains('"' + source + '"'), qPrintable(told));
    for (const QString& word : says) QVERIFY2(told.contains(word), qPrintable(told));
    auto* name = form->findChild<QLineEdit*>("txtName");
    if (!made) {
        QVERIFY(!QFile::exists(folder_->filePath("data")));
        QVERIFY(name->isReadOnly());
        delete form;
        return;
    }
    QVERIFY2(told.contains('"' + userBook() + '"'), qPrintable(told));
    QVERIFY(!name->isReadOnly());
    QCOMPARE(name->text(), first);
    form->close();
    QTRY_VERIFY(form.isNull());
    QCOMPARE(testsupport::readNames(userBook()).size(), cards);
}

// An import long enough to show its progress dialog, cancelled there, makes
// nothing, leaves nothing behind, and the offer comes again.
void TestUserBook::importCancelled() {
    const QString source = folder_->filePath("many.vcf");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 200000; ++i) {
        file.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %1\r\nEND:VCARD\r\n")
                       .arg(i)
                       .toUtf8());
    }
    file.close();
    ImportAnswers answers(source);
    QPointer<Form1> form = new Form1;

    form->openBook(*app::userBook(), NewBookFolder::Make);
    form->show();

    QTRY_VERIFY_WITH_TIMEOUT(answers.progressShown, 20000);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    QTRY_COMPARE_WITH_TIMEOUT(answers.offers, 2, 20000);
    QVERIFY2(sinceCancel.elapsed() < 5000, qPrintable(QString::number(sinceCancel.elapsed())));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(answers.texts.size(), 2);
    QVERIFY(!QFile::exists(folder_->filePath("data")));
    QVERIFY(form->findChild<QLineEdit*>("txtName")->isReadOnly());
    delete form;
}

QTEST_MAIN(TestUserBook)
#include "tst_user_book.moc"
