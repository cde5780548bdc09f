// The card's controls, their geometry in twips, fonts and tab order.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <limits>

#include "forms/StoredPosition.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Line.h"
#include "mainwindow/SimpleStatusBar.h"
#include "resources/Fonts.h"
#include "resources/Pictures.h"
#include "resources/Twips.h"

using resources::twips;
using resources::twipsRect;

namespace {

// The card's client area below the menu bar, status line included.
constexpr int kClientWidth = 4890;
// The client height counts the status line but not the menu bar, which fitClientArea adds on top;
// the button row ends at 4200 + 375 = 4575 twips, and with the 225-twip status line that is 4800,
// leaving 60 twips to spare.
constexpr int kClientHeight = 4860;
constexpr int kStatusBarHeight = 225;

// Creates the control as a child of `parent`, which then owns and deletes it. The name lets the
// control be found by object name, and the rectangle is expected already converted to pixels.
template <typename Control>
Control* place(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

// A caption; screen readers name the field `buddy`, if any, by it.
void label(QWidget* parent, const char* name, const QString& caption, QRect geometry,
           const QFont& font, QWidget* buddy = nullptr) {
    auto* control = place<QLabel>(parent, name, geometry);
    control->setText(caption);
    // Plain text, so a caption is never taken for rich text.
    control->setTextFormat(Qt::PlainText);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setFont(font);
    // A null `buddy`, as for "Phone:", leaves the label without one.
    control->setBuddy(buddy);
}

// One line of text, without Qt's default limit of 32767 characters.
QLineEdit* lineField(QWidget* parent, const char* name, QRect geometry) {
    auto* field = place<QLineEdit>(parent, name, geometry);
    // Every one-line field is made here, so none of them cuts typed or loaded text at 32767
    // characters.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

QLineEdit* phoneField(QWidget* parent, const char* name, QRect geometry) {
    auto* field = lineField(parent, name, geometry);
    // Phone numbers line up on the right edge of their fields.
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

// Several lines with a vertical scroll bar; Enter breaks the line and Tab
// moves on to the next control.
QPlainTextEdit* multiLineField(QWidget* parent, const char* name, QRect geometry) {
    auto* field = place<QPlainTextEdit>(parent, name, geometry);
    // The vertical bar stays visible even when the text fits. With the horizontal bar off, the
    // text keeps to the field's width.
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this, Tab would put a tab character into the text and the tab order set in
    // setupButtons would stop at this field.
    field->setTabChangesFocus(true);
    return field;
}

void line(QWidget* parent, const char* name, int x1, int y1, int x2, int y2) {
    // Each end point is converted from twips on its own, so a line may run either way: Line3 runs
    // upward and Line6 runs right to left.
    auto* control = new Line(parent, QLine(twips(x1), twips(y1), twips(x2), twips(y2)));
    control->setObjectName(name);
}

}  // namespace

void Form1::setupControls() {
    setWindowTitle("Corvello!");
    setWindowIcon(resources::windowIcon());
    setFont(resources::font("MS Sans Serif", 8.25));
    forms::moveToStoredPosition(this, 2295, 1530);

    // Every field, label, line, the logo and the buttons are children of this widget, so their
    // twip coordinates start below the menu bar.
    auto* card = new QWidget(this);
    card->setObjectName("card");
    setCentralWidget(card);

    const QFont heading = resources::font("Arial", 8.25, true);
    const QFont phoneLabel = resources::font("Times New Roman", 8.25);

    // The fields are made before the labels because each label takes its field as buddy.
    txtName = lineField(card, "txtName", twipsRect(120, 360, 3495, 615));
    txtName->setFont(resources::font("Arial", 20.25));
    txtAddress = multiLineField(card, "txtAddress", twipsRect(120, 1440, 2175, 975));
    txtWorkPhone = phoneField(card, "txtWorkPhone", twipsRect(3000, 1440, 1815, 285));
    txtHomePhone = phoneField(card, "txtHomePhone", twipsRect(3000, 1800, 1815, 285));
    txtFax = phoneField(card, "txtFax", twipsRect(3000, 2160, 1815, 285));
    txtEmail = lineField(card, "txtEmail", twipsRect(960, 2640, 3855, 285));
    txtWebsite = lineField(card, "txtWebsite", twipsRect(960, 3000, 3855, 285));
    txtOther = multiLineField(card, "txtOther", twipsRect(960, 3480, 3855, 495));

    // The contact-name caption uses a larger bold font than the other headings.
    label(card, "lblName", "Contact Name:", twipsRect(120, 120, 1575, 255),
          resources::font("MS Sans Serif", 9.75, true), txtName);
    label(card, "lblAddress", "Address:", twipsRect(120, 1200, 855, 255), heading, txtAddress);
    // "Phone:" heads three fields, so it gets no buddy.
    label(card, "Label1", "Phone:", twipsRect(2520, 1200, 735, 255), heading);
    label(card, "lblHome", "Home:", twipsRect(2520, 1800, 495, 255), phoneLabel, txtHomePhone);
    label(card, "lblWork", "Work:", twipsRect(2520, 1440, 495, 255), phoneLabel, txtWorkPhone);
    label(card, "lblFax", "Fax:", twipsRect(2520, 2160, 375, 255), phoneLabel, txtFax);
    label(card, "lblEmail", "E-mail:", twipsRect(120, 2640, 615, 255), heading, txtEmail);
    label(card, "lblWebsite", "Website:", twipsRect(120, 3000, 735, 255), heading, txtWebsite);
    label(card, "lblOther", "Other:", twipsRect(120, 3480, 615, 255), heading, txtOther);

    // The horizontal lines run 30 twips past the client width.
    line(card, "Line1", 0, 1080, 4920, 1080);
    // Line2 runs from Line1 down to Line4 and divides the address from the phone numbers. Line3
    // runs from Line1 up to the top, left of the logo at 3840.
    line(card, "Line2", 2400, 1080, 2400, 2520);
    line(card, "Line3", 3720, 1080, 3720, 0);
    line(card, "Line4", 0, 2520, 4920, 2520);
    line(card, "Line5", 0, 3360, 4920, 3360);
    line(card, "Line6", 4920, 4080, 0, 4080);

    auto* Image1 = place<QLabel>(card, "Image1", twipsRect(3840, 120, 975, 855));
    Image1->setPixmap(resources::logoPicture());
    // The logo picture is stretched to fill its rectangle, whatever its own size.
    Image1->setScaledContents(true);

    StatusBar1 = new SimpleStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    // A fixed height keeps the status line at the 225 twips that kClientHeight allows for it.
    StatusBar1->setFixedHeight(twips(kStatusBarHeight));
    setStatusBar(StatusBar1);
}

void Form1::fitClientArea() {
    // The menu bar's height comes from its size hint in pixels, so it counts whatever menus exist
    // when this runs. Only the height gets this extra; the width is the client width alone.
    resize(twips(kClientWidth), menuBar()->sizeHint().height() + twips(kClientHeight));
}

void Form1::setupButtons() {
    // `control` points to the Form1 member that receives the new button.
    struct Button {
        QPushButton* Form1::*control;
        const char* name;
        int left;
        resources::ButtonPicture picture;
    };
    const Button buttons[] = {
        {&Form1::cmdFirst, "cmdFirst", 120, resources::ButtonPicture::First},
        {&Form1::cmdLast, "cmdLast", 720, resources::ButtonPicture::Last},
        {&Form1::cmdPrevious, "cmdPrevious", 1320, resources::ButtonPicture::Previous},
        {&Form1::cmdNext, "cmdNext", 1920, resources::ButtonPicture::Next},
        {&Form1::cmdExit, "cmdExit", 2760, resources::ButtonPicture::Exit},
        {&Form1::cmdAdd, "cmdAdd", 3600, resources::ButtonPicture::Add},
        {&Form1::cmdDelete, "cmdDelete", 4200, resources::ButtonPicture::Delete},
    };
    // All seven buttons sit in one row at 4200 twips, each 615 wide. `this->*control` stores each
    // one in its member, so this loop must come before the `clicks` table, which reads those
    // members.
    for (const auto& [control, name, left, picture] : buttons) {
        auto* button = place<QPushButton>(centralWidget(), name, twipsRect(left, 4200, 615, 375));
        const QPixmap face = resources::buttonPicture(picture);
        button->setIcon(face);
        button->setIconSize(face.size());
        // Off, so that no button becomes the default one when it takes focus.
        button->setAutoDefault(false);
        this->*control = button;
    }

    const std::pair<QPushButton*, void (Form1::*)()> clicks[] = {
        {cmdFirst, &Form1::cmdFirst_Click},       {cmdLast, &Form1::cmdLast_Click},
        {cmdPrevious, &Form1::cmdPrevious_Click}, {cmdNext, &Form1::cmdNext_Click},
        {cmdExit, &Form1::cmdExit_Click},         {cmdAdd, &Form1::cmdAdd_Click},
        {cmdDelete, &Form1::cmdDelete_Click},
    };
    for (const auto& [button, handler] : clicks) {
        // Exit goes straight through run, as the menu commands do. Every other button goes through
        // runRecordCommand.
        if (button == cmdExit) {
            connect(button, &QPushButton::clicked, this, [this, handler] { run(handler); });
        } else {
            connect(button, &QPushButton::clicked, this,
                    [this, handler] { runRecordCommand(handler); });
        }
    }

    // The tab order does not follow the row: after Previous come Delete, Add, then Next, and Exit
    // is last. Each setTabOrder call links one widget to the next, giving 14 calls for 15 widgets.
    QWidget* const tabOrder[] = {txtName,     txtAddress, txtWorkPhone, txtHomePhone, txtFax,
                                 txtEmail,    txtWebsite, txtOther,     cmdFirst,     cmdLast,
                                 cmdPrevious, cmdDelete,  cmdAdd,       cmdNext,      cmdExit};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
}

void Form1::setupMenu() {
    // '&' marks the letter used with Alt to open the menu.
    auto* mnuFile = menuBar()->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    auto* mnuExit = mnuFile->addAction("&Exit");
    mnuExit->setObjectName("mnuExit");
    // Each menu action goes through run, which keeps exceptions from reaching Qt and reports them.
    connect(mnuExit, &QAction::triggered, this, [this] { run(&Form1::mnuExit_Click); });

    auto* mnuAbout = menuBar()->addMenu("&About");
    mnuAbout->setObjectName("mnuAbout");
    auto* mnuAboutMe = mnuAbout->addAction("A&bout ME!");
    mnuAboutMe->setObjectName("mnuAboutMe");
    connect(mnuAboutMe, &QAction::triggered, this, [this] { run(&Form1::mnuAboutMe_Click); });
    auto* mnuAboutCorvello = mnuAbout->addAction("About &Corvello!");
    mnuAboutCorvello->setObjectName("mnuAboutCorvello");
    connect(mnuAboutCorvello, &QAction::triggered, this,
            [this] { run(&Form1::mnuAboutCorvello_Click); });
}

void Form1::bindFields() {
    // Each control is tied to one store field in datAddress, which fills it from the current card
    // and reads it back on save.
    datAddress.bind(txtName, store::Field::Name);
    datAddress.bind(txtAddress, store::Field::Address);
    datAddress.bind(txtWorkPhone, store::Field::Work);
    datAddress.bind(txtHomePhone, store::Field::Home);
    datAddress.bind(txtFax, store::Field::Fax);
    datAddress.bind(txtEmail, store::Field::Email);
    datAddress.bind(txtWebsite, store::Field::Website);
    datAddress.bind(txtOther, store::Field::Other);
}
