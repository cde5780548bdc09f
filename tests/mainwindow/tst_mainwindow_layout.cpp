// What the main window consists of: controls in place at 15 twips a pixel,
// lines, fonts, captions, pictures, tooltips, names for screen readers and the
// menu bar.
#include <QAccessible>
#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "mainwindow/Line.h"
#include "tests/mainwindow/BookFolder.h"
#include "tests/mainwindow/Controls.h"
#include "tests/mainwindow/MainWindow.h"
#include "tests/support/Cards.h"
#include "tests/support/MessageBoxes.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// Integer division rounds down: 4890 twips give 326 pixels, 4860 give 324, and 3495 give 233.
constexpr int pixels(int twips) { return twips / 15; }

// Each of the four values is converted on its own. For example, txtName's (120, 360, 3495, 615)
// becomes (8, 24, 233, 41).
QRect pixelRect(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

// A control's rectangle in the client area, which starts below the menu bar.
QRect clientRect(const MainWindow& window, const QWidget* control) {
    // origin is the central widget's top-left in window coordinates, which lies below the menu
    // bar. Mapping the control through the same window and subtracting origin gives its place in
    // the client area, however deeply the control is nested.
    const QPoint origin = window->centralWidget()->mapTo(window.form(), QPoint());
    return {control->mapTo(window.form(), QPoint()) - origin, control->size()};
}

}  // namespace

// One window over a one-card book is created in init. cleanup destroys it first, and then checks
// that no message box appeared.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void geometry_data();
    void geometry();
    void lines_data();
    void lines();
    void linesAreFourPixelsWide_data();
    void linesAreFourPixelsWide();
    void fonts_data();
    void fonts();
    void captions_data();
    void captions();
    void fieldSettings_data();
    void fieldSettings();
    void buttons_data();
    void buttons();
    void accessibility_data();
    void accessibility();
    void enlargingMovesNothing();
    void menuBar();

private:
    std::unique_ptr<BookFolder> folder_;
    std::unique_ptr<MessageBoxes> boxes_;
    std::unique_ptr<MainWindow> window_;
};

void TestLayout::init() {
    folder_ = std::make_unique<BookFolder>();
    makeBook(folder_->book(), 1);
    boxes_ = std::make_unique<MessageBoxes>();
    window_ = std::make_unique<MainWindow>();
}

void TestLayout::cleanup() {
    // The window goes before the boxes are read, so any box shown while it closes is still
    // collected in texts.
    window_.reset();
    const QString texts = boxes_->texts();
    boxes_.reset();
    folder_.reset();
    QVERIFY2(texts.isEmpty(), qPrintable(texts));
}

void TestLayout::window() {
    QCOMPARE(window_->form()->windowTitle(), "Corvello!");
    QVERIFY(!window_->form()->windowIcon().isNull());
    // The client area below the menu bar, status line included.
    const QRect status = clientRect(*window_, window_->control("StatusBar1"));
    // The client area is 4890 twips wide, which is 326 pixels. The status bar's last row is pixel
    // 323, so its bottom edge is at 4860 twips, or 324 pixels. The window's height is the menu bar
    // plus those 324.
    QCOMPARE(window_->form()->centralWidget()->width(), pixels(4890));
    QCOMPARE(status.bottom() + 1, pixels(4860));
    QCOMPARE(window_->form()->height(), window_->form()->menuBar()->height() + pixels(4860));
}

void TestLayout::geometry_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("txtName") << "txtName" << pixelRect(120, 360, 3495, 615);
    QTest::newRow("txtAddress") << "txtAddress" << pixelRect(120, 1440, 2175, 975);
    QTest::newRow("txtWorkPhone") << "txtWorkPhone" << pixelRect(3000, 1440, 1815, 285);
    QTest::newRow("txtHomePhone") << "txtHomePhone" << pixelRect(3000, 1800, 1815, 285);
    QTest::newRow("txtFax") << "txtFax" << pixelRect(3000, 2160, 1815, 285);
    QTest::newRow("txtEmail") << "txtEmail" << pixelRect(960, 2640, 3855, 285);
    QTest::newRow("txtWebsite") << "txtWebsite" << pixelRect(960, 3000, 3855, 285);
    QTest::newRow("txtOther") << "txtOther" << pixelRect(960, 3480, 3855, 495);
    QTest::newRow("lblName") << "lblName" << pixelRect(120, 120, 1575, 255);
    QTest::newRow("lblAddress") << "lblAddress" << pixelRect(120, 1200, 855, 255);
    QTest::newRow("Label1") << "Label1" << pixelRect(2520, 1200, 735, 255);
    QTest::newRow("lblHome") << "lblHome" << pixelRect(2520, 1800, 495, 255);
    QTest::newRow("lblWork") << "lblWork" << pixelRect(2520, 1440, 495, 255);
    QTest::newRow("lblFax") << "lblFax" << pixelRect(2520, 2160, 375, 255);
    QTest::newRow("lblEmail") << "lblEmail" << pixelRect(120, 2640, 615, 255);
    QTest::newRow("lblWebsite") << "lblWebsite" << pixelRect(120, 3000, 735, 255);
    QTest::newRow("lblOther") << "lblOther" << pixelRect(120, 3480, 615, 255);
    QTest::newRow("Image1") << "Image1" << pixelRect(3840, 120, 975, 855);
    QTest::newRow("cmdFirst") << "cmdFirst" << pixelRect(120, 4200, 615, 375);
    QTest::newRow("cmdLast") << "cmdLast" << pixelRect(720, 4200, 615, 375);
    QTest::newRow("cmdPrevious") << "cmdPrevious" << pixelRect(1320, 4200, 615, 375);
    QTest::newRow("cmdNext") << "cmdNext" << pixelRect(1920, 4200, 615, 375);
    QTest::newRow("cmdExit") << "cmdExit" << pixelRect(2760, 4200, 615, 375);
    QTest::newRow("cmdAdd") << "cmdAdd" << pixelRect(3600, 4200, 615, 375);
    QTest::newRow("cmdDelete") << "cmdDelete" << pixelRect(4200, 4200, 615, 375);
    // The status bar spans the full 326-pixel width. It starts at 4635 twips, or 309 pixels, and
    // is 15 pixels high, so it ends exactly at the 324 checked in window().
    QTest::newRow("StatusBar1") << "StatusBar1" << pixelRect(0, 4635, 4890, 225);
}

void TestLayout::geometry() {
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    QCOMPARE(clientRect(*window_, window_->control(control)), rect);
}

void TestLayout::lines_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QLine>("line");

    // Endpoints are in pixels, in their given order: Line3 runs upward and Line6 leftward, and
    // QLine compares them in that order.
    QTest::newRow("Line1") << "Line1" << QLine(0, 72, 328, 72);
    QTest::newRow("Line2") << "Line2" << QLine(160, 72, 160, 168);
    QTest::newRow("Line3 upwards") << "Line3" << QLine(248, 72, 248, 0);
    QTest::newRow("Line4") << "Line4" << QLine(0, 168, 328, 168);
    QTest::newRow("Line5") << "Line5" << QLine(0, 224, 328, 224);
    QTest::newRow("Line6 leftwards") << "Line6" << QLine(328, 272, 0, 272);
}

// From (X1, Y1) to (X2, Y2) as given in twips: 4920 is 328 pixels, past the
// client width of 326.
void TestLayout::lines() {
    QFETCH(QString, control);
    QFETCH(QLine, line);
    // dynamic_cast gives null for a control that is not a Line, and QVERIFY stops the test before
    // it is used.
    auto* drawn = dynamic_cast<Line*>(window_->control(control));
    QVERIFY(drawn);
    QCOMPARE(drawn->line(), line);
    QCOMPARE(drawn->focusPolicy(), Qt::NoFocus);
}

void TestLayout::linesAreFourPixelsWide_data() {
    QTest::addColumn<QPoint>("middle");
    QTest::addColumn<bool>("horizontal");

    // These are the middle points of each line: 164 is half of 328, 120 lies midway between 72 and
    // 168, and 36 is half of Line3's 72.
    QTest::newRow("Line1") << QPoint(164, 72) << true;
    QTest::newRow("Line2") << QPoint(160, 120) << false;
    QTest::newRow("Line3") << QPoint(248, 36) << false;
    QTest::newRow("Line4") << QPoint(164, 168) << true;
    QTest::newRow("Line5") << QPoint(164, 224) << true;
    QTest::newRow("Line6") << QPoint(164, 272) << true;
}

// Counts the pixels in the text colour across the line at its middle, on
// the card as drawn; nothing else is drawn within 5 pixels of these points.
void TestLayout::linesAreFourPixelsWide() {
    QFETCH(QPoint, middle);
    QFETCH(bool, horizontal);
    QWidget* card = window_->form()->centralWidget();
    // The card is rendered into an image, and ink is the palette's text colour that the lines must
    // be drawn in.
    const QImage image = card->grab().toImage();
    const QColor ink = card->palette().color(QPalette::WindowText);

    int inked = 0;
    // Eleven pixels across the line are sampled, from -5 to +5. Only exact matches with ink count,
    // and exactly 4 must match.
    for (int offset = -5; offset <= 5; ++offset) {
        const QPoint at = middle + (horizontal ? QPoint(0, offset) : QPoint(offset, 0));
        if (image.pixelColor(at) == ink) ++inked;
    }
    QCOMPARE(inked, 4);
}

void TestLayout::fonts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    // Sizes are in points, e.g. 20.25 for txtName and 8.25 for the small labels. An empty family
    // means the family is not checked.
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");

    // Arial and Times New Roman resolve to their metric-compatible faces; the
    // face standing in for MS Sans Serif is the platform's choice.
    const QString sans = "Liberation Sans";
    const QString serif = "Liberation Serif";
    QTest::newRow("txtName") << "txtName" << sans << 20.25 << false;
    QTest::newRow("lblName") << "lblName" << QString() << 9.75 << true;
    QTest::newRow("lblAddress") << "lblAddress" << sans << 8.25 << true;
    QTest::newRow("Label1") << "Label1" << sans << 8.25 << true;
    QTest::newRow("lblHome") << "lblHome" << serif << 8.25 << false;
    QTest::newRow("lblWork") << "lblWork" << serif << 8.25 << false;
    QTest::newRow("lblFax") << "lblFax" << serif << 8.25 << false;
    QTest::newRow("lblEmail") << "lblEmail" << sans << 8.25 << true;
    QTest::newRow("lblWebsite") << "lblWebsite" << sans << 8.25 << true;
    QTest::newRow("lblOther") << "lblOther" << sans << 8.25 << true;
    QTest::newRow("txtAddress (window font)") << "txtAddress" << QString() << 8.25 << false;
    QTest::newRow("txtEmail (window font)") << "txtEmail" << QString() << 8.25 << false;
}

void TestLayout::fonts() {
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);
    // The point size is compared as set on the font, while family and boldness come from
    // QFontInfo, which reports what was actually resolved.
    const QFont font = window_->control(control)->font();
    const QFontInfo resolved(font);

    if (!family.isEmpty()) QCOMPARE(resolved.family(), family);
    QCOMPARE(font.pointSizeF(), pointSize);
    QCOMPARE(resolved.bold(), bold);
    QVERIFY(!resolved.italic());
}

void TestLayout::captions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");

    QTest::newRow("lblName") << "lblName"
                             << "Contact Name:";
    QTest::newRow("lblAddress") << "lblAddress"
                                << "Address:";
    QTest::newRow("Label1") << "Label1"
                            << "Phone:";
    QTest::newRow("lblHome") << "lblHome"
                             << "Home:";
    QTest::newRow("lblWork") << "lblWork"
                             << "Work:";
    QTest::newRow("lblFax") << "lblFax"
                            << "Fax:";
    QTest::newRow("lblEmail") << "lblEmail"
                              << "E-mail:";
    QTest::newRow("lblWebsite") << "lblWebsite"
                                << "Website:";
    QTest::newRow("lblOther") << "lblOther"
                              << "Other:";
}

// Exact captions, shown as plain text, never taking the focus.
void TestLayout::captions() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    auto* label = window_->control<QLabel>(control);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

// Multi-line fields must be QPlainTextEdit with a vertical scroll bar always shown. The others
// must be QLineEdit, with only the three phone fields aligned right.
void TestLayout::fieldSettings_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("alignedRight");

    QTest::newRow("txtName") << "txtName" << false << false;
    QTest::newRow("txtAddress") << "txtAddress" << true << false;
    QTest::newRow("txtWorkPhone") << "txtWorkPhone" << false << true;
    QTest::newRow("txtHomePhone") << "txtHomePhone" << false << true;
    QTest::newRow("txtFax") << "txtFax" << false << true;
    QTest::newRow("txtEmail") << "txtEmail" << false << false;
    QTest::newRow("txtWebsite") << "txtWebsite" << false << false;
    QTest::newRow("txtOther") << "txtOther" << true << false;
}

void TestLayout::fieldSettings() {
    QFETCH(QString, field);
    QFETCH(bool, multiLine);
    QFETCH(bool, alignedRight);
    QWidget* control = window_->control(field);

    if (multiLine) {
        auto* box = qobject_cast<QPlainTextEdit*>(control);
        QVERIFY(box);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    } else {
        auto* line = qobject_cast<QLineEdit*>(control);
        QVERIFY(line);
        QCOMPARE(bool(line->alignment() & Qt::AlignRight), alignedRight);
        // No length limit: a long paste arrives whole.
        line->selectAll();
        // QLineEdit's default maxLength of 32767 would cut this 40000-character insert, so it
        // passes only with a larger limit.
        line->insert(QString(40000, 'x'));
        QCOMPARE(line->text().size(), 40000);
    }
    // No field has a tooltip; only the buttons have one.
    QVERIFY(control->toolTip().isEmpty());
}

void TestLayout::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");
    for (const FocusControl& control : focusControls()) {
        if (control.tooltip.isEmpty()) continue;
        QTest::newRow(qPrintable(control.name)) << control.name << control.tooltip;
    }
}

// A picture, no caption, the exact tooltip, and never the default button.
void TestLayout::buttons() {
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    auto* control = window_->control<QPushButton>(button);
    QCOMPARE(control->toolTip(), tooltip);
    QVERIFY(control->text().isEmpty());
    QVERIFY(!control->icon().isNull());
    QVERIFY(!control->isDefault());
    QVERIFY(!control->autoDefault());
}

void TestLayout::accessibility_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // Each field takes its accessible name from its label's caption. A control missing from this
    // map gets an empty string from value(), so the buttons use their tooltip instead.
    const QMap<QString, QString> captions = {
        {"txtName", "Contact Name:"}, {"txtAddress", "Address:"}, {"txtWorkPhone", "Work:"},
        {"txtHomePhone", "Home:"},    {"txtFax", "Fax:"},         {"txtEmail", "E-mail:"},
        {"txtWebsite", "Website:"},   {"txtOther", "Other:"}};
    for (const FocusControl& control : focusControls()) {
        const QString name =
            control.tooltip.isEmpty() ? captions.value(control.name) : control.tooltip;
        QTest::newRow(qPrintable(control.name)) << control.name << name << control.hint;
    }
}

// What a screen reader is told: a field by its label, a button by its
// tooltip, each with its focus hint.
void TestLayout::accessibility() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // queryAccessibleInterface can return null, which is checked before use.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(window_->control(control));
    QVERIFY(told);
    QCOMPARE(told->text(QAccessible::Name), name);
    QCOMPARE(told->text(QAccessible::Description), description);
}

void TestLayout::enlargingMovesNothing() {
    Form1* form = window_->form();
    QWidget* card = form->centralWidget();
    QWidget* status = window_->control("StatusBar1");
    QHash<QString, QRect> before;
    // The geometry of every direct child of the card is recorded before the window grows. The
    // count of 31 fails the test if a control is added or lost.
    for (QWidget* control : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        before.insert(control->objectName(), control->geometry());
    }
    QCOMPARE(before.size(), 31);

    // The window grows by 200x150. QTRY_COMPARE waits until the status bar has taken on the new
    // width.
    form->resize(form->size() + QSize(200, 150));
    QTRY_COMPARE(status->width(), form->width());

    // The status bar moves down by the full 150 pixels and keeps its 15-pixel height, while every
    // recorded control must keep its exact geometry.
    QCOMPARE(clientRect(*window_, status).bottom() + 1, pixels(4860) + 150);
    QCOMPARE(status->height(), pixels(225));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QCOMPARE(window_->control(it.key())->geometry(), it.value());
    }
}

void TestLayout::menuBar() {
    const auto actions = window_->form()->menuBar()->actions();
    // There are exactly two menus, File then About. Each entry must be enabled, with no shortcut
    // and no check mark.
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->menu(), window_->form()->findChild<QMenu*>("mnuFile"));
    QCOMPARE(actions[1]->menu(), window_->form()->findChild<QMenu*>("mnuAbout"));

    const QList<std::pair<QString, QStringList>> menus = {
        {"mnuFile", {"&File", "&Exit"}},
        {"mnuAbout", {"&About", "A&bout ME!", "About &Corvello!"}},
    };
    for (const auto& [name, texts] : menus) {
        auto* menu = window_->form()->findChild<QMenu*>(name);
        QStringList shown = {menu->title()};
        for (QAction* entry : menu->actions()) {
            shown.append(entry->text());
            QVERIFY(entry->shortcut().isEmpty());
            QVERIFY(entry->isEnabled());
            QVERIFY(!entry->isCheckable());
        }
        // Each menu's title and its entries are compared in order, with their & mnemonics, so a
        // renamed, moved or extra entry fails.
        QCOMPARE(shown, texts);
    }
}

QTEST_MAIN(TestLayout)
#include "tst_mainwindow_layout.moc"
