/*
 * Qt Test checks of two fixed-layout dialogs, Form2 and Form3, each built by newDialog from a form
 * name so that table-driven slots can run one check on both. Each _data slot fills a table, and
 * its partner slot runs once per row: it makes a fresh dialog, finds a child by object name and
 * compares its text, its twips-based geometry or its font. Other slots check Form2's colours,
 * picture and focus, and Form3's note and tab order. Closing is checked in several ways, each of
 * which must end with the dialog deleted, as a QPointer turning null shows.
 */
#include <QAbstractButton>
#include <QColor>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "resources/Pictures.h"
#include "resources/Twips.h"

namespace {

// Any name other than Form2 yields a Form3. The caller owns the new top-level widget and deletes
// it through unique_ptr or a scope guard.
QWidget* newDialog(const QByteArray& form) {
    if (form == "Form2") {
        return new Form2;
    }
    return new Form3;
}

// The note as the text field shows it: one paragraph per line.
QString displayedNote() { return QString::fromLatin1(kAboutMeNote).replace("\r\n", "\n"); }

// True when every pixel of the image lies on the black-to-green ramp and some
// are bright: green text, antialiased, on black.
bool isGreenOnBlack(const QImage& image) {
    // Returns false at the first pixel with any red or blue. A wholly black image also fails,
    // because at least one pixel must have green above 127.
    bool bright = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() != 0 || colour.blue() != 0) {
                return false;
            }
            bright = bright || colour.green() > 127;
        }
    }
    return bright;
}

}  // namespace

// Each private slot is a test, and a slot with a _data partner runs once for every row that
// partner adds.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void windows_data();
    void windows();
    void texts_data();
    void texts();
    void geometry_data();
    void geometry();
    void fonts_data();
    void fonts();
    void form2IsGreenOnBlack();
    void form2ShowsTheLogoStretched();
    void form2FocusStaysOnOK();
    void form3TabOrder();
    void form3NoteAsSet();
    void form3NoteShownAsLines();
    void closing_data();
    void closing();
    void form3TypedTextIsGoneInTheNextCopy();
};

void TestDialogs::windows_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QPoint>("position");

    // Expected sizes and positions pass through the same resources::twips conversion the dialogs
    // are measured against, so no pixel count is fixed here.
    QTest::newRow("Form2") << QByteArray("Form2")
                           << QSize(resources::twips(3690), resources::twips(2970))
                           << QPoint(resources::twips(2895), resources::twips(2175));
    QTest::newRow("Form3") << QByteArray("Form3")
                           << QSize(resources::twips(3390), resources::twips(4125))
                           << QPoint(resources::twips(3045), resources::twips(1830));
}

void TestDialogs::windows() {
    QFETCH(QByteArray, form);
    QFETCH(QSize, clientSize);
    QFETCH(QPoint, position);
    const std::unique_ptr<QWidget> dialog(newDialog(form));
    dialog->show();
    // Size and position are read only after the window is exposed, once the window system has
    // placed it.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    QVERIFY(dialog->isWindow());
    QCOMPARE(dialog->parentWidget(), nullptr);
    QCOMPARE(dialog->size(), clientSize);
    QCOMPARE(dialog->pos(), position);
    QVERIFY(!dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Unequal minimum and maximum sizes mean the window can be resized, which the geometry test
    // relies on when it resizes the dialog.
    QVERIFY(dialog->minimumSize() != dialog->maximumSize());
    // The icons are compared by rendering both at 32 pixels and comparing the resulting images.
    QCOMPARE(dialog->windowIcon().pixmap(32).toImage(),
             resources::windowIcon().pixmap(32).toImage());
}

void TestDialogs::texts_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");

    // A null control means the row checks the window title instead of a child.
    QTest::newRow("Form2 caption") << QByteArray("Form2") << QString() << "About Corvello";
    QTest::newRow("Form2 lblTitle") << QByteArray("Form2") << "lblTitle"
                                    << "Corvello v1.0";
    QTest::newRow("Form2 lblMane") << QByteArray("Form2") << "lblMane"
                                   << "By Olvenric";
    QTest::newRow("Form2 cmdOK") << QByteArray("Form2") << "cmdOK"
                                 << "OK";
    QTest::newRow("Form3 caption") << QByteArray("Form3") << QString() << "About ME!";
    QTest::newRow("Form3 lblQuilvane") << QByteArray("Form3") << "lblQuilvane"
                                       << "Quilvane";
    QTest::newRow("Form3 cmdOK") << QByteArray("Form3") << "cmdOK"
                                 << "OK";
}

void TestDialogs::texts() {
    QFETCH(QByteArray, form);
    QFETCH(QString, control);
    QFETCH(QString, text);
    const std::unique_ptr<QWidget> dialog(newDialog(form));

    if (control.isEmpty()) {
        QCOMPARE(dialog->windowTitle(), text);
    } else if (auto* label = dialog->findChild<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
    } else {
        auto* button = dialog->findChild<QAbstractButton*>(control);
        QVERIFY2(button, qPrintable(control));
        QCOMPARE(button->text(), text);
    }
}

void TestDialogs::geometry_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QRect>("rect");

    const QByteArray form2("Form2");
    QTest::newRow("Form2 lblTitle")
        << form2 << "lblTitle" << QByteArray("QLabel") << resources::twipsRect(120, 240, 3375, 375);
    QTest::newRow("Form2 lblMane")
        << form2 << "lblMane" << QByteArray("QLabel") << resources::twipsRect(1080, 840, 1215, 255);
    QTest::newRow("Form2 Image1") << form2 << "Image1" << QByteArray("QLabel")
                                  << resources::twipsRect(1320, 1320, 975, 855);
    QTest::newRow("Form2 cmdOK") << form2 << "cmdOK" << QByteArray("QPushButton")
                                 << resources::twipsRect(1920, 2520, 1335, 375);

    const QByteArray form3("Form3");
    QTest::newRow("Form3 txtAboutMe") << form3 << "txtAboutMe" << QByteArray("QPlainTextEdit")
                                      << resources::twipsRect(120, 0, 3135, 2895);
    QTest::newRow("Form3 lblQuilvane") << form3 << "lblQuilvane" << QByteArray("QLabel")
                                       << resources::twipsRect(120, 2880, 3135, 735);
    QTest::newRow("Form3 cmdOK") << form3 << "cmdOK" << QByteArray("QPushButton")
                                 << resources::twipsRect(1200, 3720, 1095, 375);
}

void TestDialogs::geometry() {
    QFETCH(QByteArray, form);
    QFETCH(QString, control);
    QFETCH(QByteArray, kind);
    QFETCH(QRect, rect);
    const std::unique_ptr<QWidget> dialog(newDialog(form));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    auto* widget = dialog->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    // Inherits checks the class name through the meta-object, so a subclass of the expected kind
    // also passes.
    QVERIFY(widget->inherits(kind));
    QCOMPARE(widget->geometry(), rect);

    // Nothing moves or resizes with the window.
    for (const QSize size : {dialog->size() * 2, dialog->size() / 3}) {
        dialog->resize(size);
        QCOMPARE(dialog->size(), size);
        QCOMPARE(widget->geometry(), rect);
    }
}

void TestDialogs::fonts_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("resolvedFamily");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");

    // An empty control stands for the window itself; an empty family means the
    // control keeps the window's font.
    QTest::newRow("Form2 window") << QByteArray("Form2") << QString() << "MS Sans Serif"
                                  << "Liberation Sans" << 8.25 << false;
    // Family is the font that was requested, and resolvedFamily is the one this system actually
    // matched. Point sizes can be fractional, which is why the column is a qreal.
    QTest::newRow("Form2 lblTitle") << QByteArray("Form2") << "lblTitle"
                                    << "MS Sans Serif"
                                    << "Liberation Sans" << 18.0 << true;
    QTest::newRow("Form2 lblMane")
        << QByteArray("Form2") << "lblMane" << QString() << QString() << 0.0 << false;
    QTest::newRow("Form2 cmdOK") << QByteArray("Form2") << "cmdOK" << QString() << QString() << 0.0
                                 << false;
    QTest::newRow("Form3 window") << QByteArray("Form3") << QString() << "MS Sans Serif"
                                  << "Liberation Sans" << 8.25 << false;
    QTest::newRow("Form3 txtAboutMe")
        << QByteArray("Form3") << "txtAboutMe" << QString() << QString() << 0.0 << false;
    QTest::newRow("Form3 lblQuilvane") << QByteArray("Form3") << "lblQuilvane"
                                       << "Arial"
                                       << "Liberation Sans" << 36.0 << true;
    QTest::newRow("Form3 cmdOK") << QByteArray("Form3") << "cmdOK" << QString() << QString() << 0.0
                                 << false;
}

void TestDialogs::fonts() {
    QFETCH(QByteArray, form);
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(QString, resolvedFamily);
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);
    const std::unique_ptr<QWidget> dialog(newDialog(form));
    auto* widget = control.isEmpty() ? dialog.get() : dialog->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));

    if (family.isEmpty()) {
        // When WA_SetFont is not set, the widget never had a font of its own and resolves to the
        // window's font.
        QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
        QCOMPARE(widget->font(), dialog->font());
        return;
    }
    const QFont font = widget->font();
    QCOMPARE(font.family(), family);
    // The point size is compared exactly, so each row must give the size as it was set.
    QCOMPARE(font.pointSizeF(), pointSize);
    // QFontInfo reports the font actually matched, so resolvedFamily and bold depend on the fonts
    // installed on the machine running the test.
    const QFontInfo resolved(font);
    QCOMPARE(resolved.family(), resolvedFamily);
    QCOMPARE(resolved.bold(), bold);
}

void TestDialogs::form2IsGreenOnBlack() {
    Form2 dialog;
    // Grab renders the dialog without showing it, and the image can be larger than the widget by
    // the device pixel ratio.
    const QImage image = dialog.grab().toImage();

    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
    for (const char* name : {"lblTitle", "lblMane"}) {
        auto* label = dialog.findChild<QLabel*>(name);
        QVERIFY2(label, name);
        // Label geometry is in logical pixels, so it is scaled by the device pixel ratio to cut
        // the label's area out of the grabbed image.
        const QRect box(label->geometry().topLeft() * image.devicePixelRatio(),
                        label->geometry().size() * image.devicePixelRatio());
        QVERIFY2(isGreenOnBlack(image.copy(box)), name);
    }
}

void TestDialogs::form2ShowsTheLogoStretched() {
    Form2 dialog;
    auto* image = dialog.findChild<QLabel*>("Image1");
    QVERIFY(image);
    // Scaled contents make the label stretch the picture to fill its rectangle.
    QVERIFY(image->hasScaledContents());
    QCOMPARE(image->pixmap().toImage(), resources::logoPicture().toImage());
}

void TestDialogs::form2FocusStaysOnOK() {
    Form2 dialog;
    QStringList focusable;
    // Collects every child that accepts focus; cmdOK must be the only one.
    for (auto* widget : dialog.findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus) {
            focusable << widget->objectName();
        }
    }
    QCOMPARE(focusable, QStringList{"cmdOK"});

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* cmdOK = dialog.findChild<QPushButton*>("cmdOK");
    QTRY_COMPARE(QApplication::focusWidget(), cmdOK);
    // With no other focusable child, Tab leaves the focus on cmdOK.
    QTest::keyClick(cmdOK, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cmdOK);
}

void TestDialogs::form3TabOrder() {
    Form3 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* txtAboutMe = dialog.findChild<QPlainTextEdit*>("txtAboutMe");
    auto* lblQuilvane = dialog.findChild<QLabel*>("lblQuilvane");
    auto* cmdOK = dialog.findChild<QPushButton*>("cmdOK");
    QVERIFY(txtAboutMe && lblQuilvane && cmdOK);
    // The label takes no focus, so Tab cycles between the text field and cmdOK, and Backtab goes
    // the other way.
    QCOMPARE(lblQuilvane->focusPolicy(), Qt::NoFocus);

    QTRY_COMPARE(QApplication::focusWidget(), txtAboutMe);
    QTest::keyClick(txtAboutMe, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cmdOK);
    QTest::keyClick(cmdOK, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), txtAboutMe);
    QTest::keyClick(txtAboutMe, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), cmdOK);
    // Tab must move the focus rather than be typed into the note, so after the key presses the
    // text is unchanged.
    QCOMPARE(txtAboutMe->toPlainText(), displayedNote());
}

void TestDialogs::form3NoteAsSet() {
    // The raw note must end with CRLF and split into exactly 14 lines, none holding a stray CR or
    // LF. Splitting leaves one empty piece after the final CRLF, which takeLast removes.
    const QString note = QString::fromLatin1(kAboutMeNote);
    QVERIFY(note.endsWith("\r\n"));
    QStringList lines = note.split("\r\n");
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 14);
    for (const QString& line : lines) {
        QVERIFY2(!line.contains('\r') && !line.contains('\n'), qPrintable(line));
    }

    QVERIFY(lines[0].endsWith('?'));
    QCOMPARE(lines[1], QString());
    for (int i = 2; i <= 4; ++i) {
        QVERIFY(!lines[i].trimmed().isEmpty());
    }
    QCOMPARE(lines[5], " ");
    QVERIFY(lines[6].contains("Quilvane"));
    QVERIFY(lines[7].startsWith("https://www.quilvane.example/"));
    QCOMPARE(lines[8], QString());
    QVERIFY(!lines[9].trimmed().isEmpty());
    QVERIFY(lines[10].endsWith("@quilvane.example"));
    QCOMPARE(lines[11], QString());
    QCOMPARE(lines[12], "-Olvenric");
    QCOMPARE(lines[13], ":)");
}

void TestDialogs::form3NoteShownAsLines() {
    Form3 dialog;
    auto* txtAboutMe = dialog.findChild<QPlainTextEdit*>("txtAboutMe");
    QVERIFY(txtAboutMe);

    QCOMPARE(txtAboutMe->toPlainText(), displayedNote());
    // Fourteen lines, each ended, leave the caret's empty line after them.
    QCOMPARE(txtAboutMe->document()->blockCount(), 15);
    // Block 12 holds lines[12] of the note, which shows that the text blocks match the note's
    // lines one for one.
    QCOMPARE(txtAboutMe->document()->findBlockByNumber(12).text(), "-Olvenric");
    // The text field stays editable, which form3TypedTextIsGoneInTheNextCopy relies on when it
    // types into it.
    QVERIFY(!txtAboutMe->isReadOnly());
    QCOMPARE(txtAboutMe->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(txtAboutMe->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestDialogs::closing_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QByteArray>("way");

    // Eight rows, one for each pairing of the two dialogs with the four ways of closing, each
    // named by addRow's format string.
    for (const QByteArray form : {"Form2", "Form3"}) {
        for (const QByteArray way : {"click OK", "Return on OK", "cmdOK_Click", "close box"}) {
            QTest::addRow("%s %s", form.constData(), way.constData()) << form << way;
        }
    }
}

void TestDialogs::closing() {
    QFETCH(QByteArray, form);
    QFETCH(QByteArray, way);
    // The QPointer becomes null once the dialog is deleted, which shows whether closing destroyed
    // it. If a check fails first, the guard deletes the dialog, and deleting through a null
    // pointer does nothing.
    QPointer<QWidget> dialog = newDialog(form);
    const auto cleanup = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* cmdOK = dialog->findChild<QPushButton*>("cmdOK");
    QVERIFY(cmdOK);

    if (way == "click OK") {
        QTest::mouseClick(cmdOK, Qt::LeftButton);
    } else if (way == "Return on OK") {
        QTest::keyClick(cmdOK, Qt::Key_Return);
    } else if (way == "cmdOK_Click") {
        // CmdOK_Click is called by name through the meta-object, and invokeMethod returns false if
        // the dialog has no such invokable method.
        QVERIFY(QMetaObject::invokeMethod(dialog, "cmdOK_Click"));
    } else {
        QVERIFY(dialog->close());
    }

    // Just after closing, the dialog may be gone already or only hidden. Deletion can come later,
    // so QTRY_VERIFY keeps checking until the pointer is null.
    QVERIFY(!dialog || !dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
}

void TestDialogs::form3TypedTextIsGoneInTheNextCopy() {
    // The first copy is made on the heap so that clicking OK can delete it; text typed there must
    // not show up in a Form3 made afterwards.
    QPointer<Form3> first = new Form3;
    const auto cleanup = qScopeGuard([&] { delete first.data(); });
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    auto* txtAboutMe = first->findChild<QPlainTextEdit*>("txtAboutMe");
    QVERIFY(txtAboutMe);
    QTest::keyClicks(txtAboutMe, "Typed here");
    QVERIFY(txtAboutMe->toPlainText().contains("Typed here"));

    QTest::mouseClick(first->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    QTRY_VERIFY(first.isNull());

    // A new copy must show the note unchanged, so the text typed into the first copy did not carry
    // over.
    Form3 second;
    QCOMPARE(second.findChild<QPlainTextEdit*>("txtAboutMe")->toPlainText(), displayedNote());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
