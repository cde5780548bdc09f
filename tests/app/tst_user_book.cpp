// The desktop entry's command line opens the user's own book in
// $XDG_DATA_HOME. The first time that book does not exist: the message that
// says so makes a new, empty book there, folder and all, with its button
// "Create Empty Book" and opens it; every other way out of the message makes
// nothing. The window runs in this process, on the offscreen platform.
#include <sqlite3.h>

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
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
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("made");

    QTest::newRow("Create Empty Book") << "Create Empty Book" << true;
    QTest::newRow("OK") << "OK" << false;
    QTest::newRow("default button") << "Return" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("close box") << "close box" << false;
}

void TestUserBook::missingBookOffer() {
    QFETCH(QString, way);
    QFETCH(bool, made);
    Answer answer(way);
    QPointer<Form1> form = new Form1;

    form->openBook(*app::userBook(), NewBookFolder::Make);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QTRY_VERIFY(!answer.text.isEmpty());
    QVERIFY2(answer.text.contains('"' + userBook() + "\": the file does not exist"),
             qPrintable(answer.text));
    auto* name = form->findChild<QLineEdit*>("txtName");
    if (!made) {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QFile::exists(folder_->filePath("data")));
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
    QCOMPARE(layoutOf(userBook()), layoutOf(madeByTool));

    name->setFocus();
    QTest::keyClicks(name, "First card");
    form->close();
    QTRY_VERIFY(form.isNull());
    QCOMPARE(testsupport::readNames(userBook()), QStringList{"First card"});
}

QTEST_MAIN(TestUserBook)
#include "tst_user_book.moc"
