// Whatever stands as "Address.mdb": the store and the window open on it
// without crashing; a book that cannot be used is refused with a message
// that names the file and says why; a usable one can be browsed card by card
// and closed, leaving the folder byte for byte as it was. A value that cannot
// be shown as text without loss is rewritten only when its own field is
// edited.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <filesystem>
#include <map>
#include <optional>

#include "store/DataSource.h"
#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/reliability/BadInputs.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;
using reliability::AsOtherUser;
using reliability::BadInput;
using reliability::Verdict;
namespace fs = std::filesystem;

namespace {

// Each entry of the folder with its kind and, for a file, its SHA-256.
std::map<QString, QString> snapshot(const QString& folder) {
    std::map<QString, QString> entries;
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(all)) {
        QString& seen = entries[entry.fileName()];
        if (entry.isSymLink()) {
            seen = "link to " + entry.symLinkTarget();
        } else if (entry.isDir()) {
            seen = "folder";
        } else if (!entry.isFile()) {
            seen = "special file";
        } else {
            QFile file(entry.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
            seen = hash.result().toHex();
        }
    }
    return entries;
}

bool tells(const QString& message, const QString& book, const QString& reason) {
    return message.contains('"' + book + '"') && message.contains(reason, Qt::CaseInsensitive);
}

// How storedValue() shows a text value.
std::string asText(const QByteArray& text) {
    return "text:" + text.toHex().toUpper().toStdString();
}

}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badInput_data();
    void badInput();
    void lossyValueIsKeptUnlessItsFieldIsEdited_data();
    void lossyValueIsKeptUnlessItsFieldIsEdited();

private:
    void browseInStore(const BadInput& bad);
    void browseInWindow(const BadInput& bad);

    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
};

void TestBadInput::init() {
    folder_ = std::make_unique<BookFolder>();
    boxes_ = std::make_unique<MessageBoxes>();
}

void TestBadInput::cleanup() {
    boxes_.reset();
    folder_.reset();
}

void TestBadInput::badInput_data() {
    QTest::addColumn<int>("input");
    const auto& inputs = reliability::badInputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        QTest::newRow(inputs[i].name.c_str()) << static_cast<int>(i);
    }
}

void TestBadInput::badInput() {
    QFETCH(int, input);
    const BadInput& bad = reliability::badInputs().at(static_cast<std::size_t>(input));
    const QString folder = QDir::currentPath();
    bad.make(folder_->book().toStdString());
    const auto before = snapshot(folder);

    browseInStore(bad);
    QCOMPARE(snapshot(folder), before);

    browseInWindow(bad);
    QCOMPARE(snapshot(folder), before);
}

// Opens the book, visits every card and closes it.
void TestBadInput::browseInStore(const BadInput& bad) {
    std::optional<store::StoreError> error;
    int browsed = 0;
    {
        std::optional<AsOtherUser> other;
        if (bad.asOtherUser) other.emplace();
        store::DataSource data;
        try {
            data.open(store::kFileName);
            auto& recordset = data.Recordset();
            for (; !recordset.EOF_(); recordset.MoveNext()) ++browsed;
            data.Close();
        } catch (const store::StoreError& failure) {
            error = failure;
        }
    }
    if (bad.verdict == Verdict::Usable) {
        QVERIFY2(!error, error ? error->what() : "");
        QCOMPARE(browsed, bad.cards);
        return;
    }
    QVERIFY2(error, "the store took the book");
    if (bad.verdict == Verdict::Refused) {
        QCOMPARE(error->operation(), store::StoreError::Operation::Open);
    }
    QVERIFY2(tells(error->what(), folder_->book(), QString::fromStdString(bad.reason)),
             error->what());
}

// Opens the window on the book, pages through it with Next and exits.
void TestBadInput::browseInWindow(const BadInput& bad) {
    std::unique_ptr<MainWindow> window;
    {
        std::optional<AsOtherUser> other;
        if (bad.asOtherUser) other.emplace();
        window = std::make_unique<MainWindow>();
    }
    if (bad.verdict == Verdict::Refused) {
        QTRY_COMPARE(boxes_->seen().size(), 1);
        for (const QString& field : MainWindow::fields()) QVERIFY(window->fieldReadOnly(field));
    }
    // Every card, and once more past the last, where Next stays; a damaged
    // book is paged through until it tells.
    const int clicks = bad.verdict == Verdict::Usable ? bad.cards : 400;
    for (int i = 0; i < clicks && boxes_->seen().isEmpty(); ++i) window->click("cmdNext");
    if (bad.verdict == Verdict::Usable) {
        QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
    } else {
        QCOMPARE(boxes_->seen().size(), 1);
        QCOMPARE(boxes_->seen().first().icon, QMessageBox::Warning);
        QVERIFY2(
            tells(boxes_->seen().first().text, folder_->book(), QString::fromStdString(bad.reason)),
            qPrintable(boxes_->texts()));
    }
    const qsizetype told = boxes_->seen().size();
    window->click("cmdExit");
    QTRY_VERIFY(window->gone());
    QCOMPARE(boxes_->seen().size(), told);
}

void TestBadInput::lossyValueIsKeptUnlessItsFieldIsEdited_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("editable");

    struct Value {
        const char* kind;
        const char* sql;
        bool oneLongLine;
    };
    const Value values[] = {
        {"BLOB", "x'00ff10c328'", false},
        {"invalid UTF-8", "CAST(x'4fc328ff' AS TEXT)", false},
        {"embedded NUL", "'a' || char(0) || 'b'", false},
        {"integer", "42", false},
        {"real", "0.1", false},
        {"lone CR", "'a' || char(13) || 'b'", false},
        {"lone LF", "'a' || char(10) || 'b'", false},
        {"10 MB", "printf('%.*c', 10485760, 'z')", true},
    };
    const std::pair<const char*, const char*> fields[] = {{"txtName", "Name"},
                                                          {"txtAddress", "Address"}};
    for (const auto& [field, column] : fields) {
        for (const auto& [kind, value, oneLongLine] : values) {
            // A multi-line field shows a line this long cut, and takes no
            // typing then, as the cut would be saved over the value.
            const bool editable = !oneLongLine || QString(field) == "txtName";
            QTest::addRow("%s in %s", kind, column) << field << column << value << editable;
        }
    }
}

// The odd value stands on the second card. Editing another field of that
// card and saving leaves it as it was; editing its own field replaces it,
// where the field can be edited.
void TestBadInput::lossyValueIsKeptUnlessItsFieldIsEdited() {
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, editable);
    const fs::path book = folder_->book().toStdString();
    makeBook(folder_->book(), 1);
    makeDatabase(
        folder_->book(),
        QString(R"(INSERT INTO "Address" ("%1", "Work") VALUES (%2, '1'))").arg(column, value));
    const std::string stored = reliability::storedValue(book, column.toStdString(), 2);
    const QString other = field == "txtName" ? "txtAddress" : "txtName";
    {
        MainWindow window;
        window.click("cmdLast");
        window.type("txtWorkPhone", "555-0199");
        window.type(other, "Edited beside it");
        window.click("cmdFirst");
        window.click("cmdLast");
        window.click("cmdExit");
        QTRY_VERIFY(window.gone());
    }
    QCOMPARE(reliability::storedValue(book, column.toStdString(), 2), stored);
    QCOMPARE(reliability::storedValue(book, "Work", 2), asText("555-0199"));
    {
        MainWindow window;
        window.click("cmdLast");
        QCOMPARE(window.fieldReadOnly(field), !editable);
        window.type(field, "Replaced");
        window.click("cmdExit");
        QTRY_VERIFY(window.gone());
    }
    QCOMPARE(reliability::storedValue(book, column.toStdString(), 2),
             editable ? asText("Replaced") : stored);
    QVERIFY2(boxes_->seen().isEmpty(), qPrintable(boxes_->texts()));
}

QTEST_MAIN(TestBadInput)
#include "tst_bad_input.moc"
