/*
 * Builds the Find dialog and ties its widgets to two signals. Find Next, Find Previous, F3 and
 * Shift+F3 go through request, which emits findRequested only when no search runs and the text is
 * not empty. The main window answers by calling searching(), then one of found, notFound, stopped
 * or failed. Each of these ends in idle, which shows the result and turns the buttons back on.
 * searching_ is the state shared by request, idle and hideEvent: while it is true, new requests
 * are dropped, and hiding the dialog emits stopRequested.
 */
#include "dialogs/FindDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Find"));
    setObjectName("FindDialog");

    auto* label = new QLabel(tr("Find &what:"), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName("txtFind");
    label->setBuddy(txtFind);
    lblResult = new QLabel(this);
    lblResult->setObjectName("lblResult");
    lblResult->setWordWrap(true);

    cmdFindNext = new QPushButton(tr("Find &Next"), this);
    cmdFindNext->setObjectName("cmdFindNext");
    cmdFindNext->setDefault(true);
    cmdFindPrevious = new QPushButton(tr("Find &Previous"), this);
    cmdFindPrevious->setObjectName("cmdFindPrevious");
    cmdStop = new QPushButton(tr("&Stop"), this);
    cmdStop->setObjectName("cmdStop");
    cmdClose = new QPushButton(tr("Close"), this);
    cmdClose->setObjectName("cmdClose");

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtFind, 0, 1);
    layout->addWidget(lblResult, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    // The four buttons stack in column 2 across three rows. Row 2 takes the spare height, so the
    // text field and result line stay at the top.
    for (QPushButton* button : {cmdFindNext, cmdFindPrevious, cmdStop, cmdClose}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 3, 1);
    layout->setRowStretch(2, 1);

    connect(cmdFindNext, &QPushButton::clicked, this, [this] { request(Direction::Next); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { request(Direction::Previous); });
    connect(cmdStop, &QPushButton::clicked, this, &FindDialog::stopRequested);
    connect(cmdClose, &QPushButton::clicked, this, &FindDialog::hide);
    // Editing the text clears the last result and enables Find Next and Find Previous only while
    // the text is not empty.
    connect(txtFind, &QLineEdit::textChanged, this, [this] { idle({}); });
    auto* again = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(again, &QShortcut::activated, this, [this] { request(Direction::Next); });
    auto* back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(back, &QShortcut::activated, this, [this] { request(Direction::Previous); });
    // Starts idle. The text is empty, so both Find buttons and Stop start disabled.
    idle({});
}

QString FindDialog::text() const { return txtFind->text(); }

void FindDialog::request(Direction direction) {
    // Both guards keep a second search from starting during one that is running, and keep an empty
    // text from being searched.
    if (searching_ || txtFind->text().isEmpty()) return;
    emit findRequested(txtFind->text(), direction);
}

void FindDialog::searching() {
    searching_ = true;
    lblResult->setText(tr("Searching..."));
    cmdFindNext->setEnabled(false);
    cmdFindPrevious->setEnabled(false);
    cmdStop->setEnabled(true);
}

void FindDialog::found(const QString& note) { idle(note); }

void FindDialog::notFound(const QString& text) { idle(tr("No card holds \"%1\".").arg(text)); }

void FindDialog::stopped() { idle(tr("Search stopped.")); }

void FindDialog::failed() { idle({}); }

void FindDialog::idle(const QString& result) {
    // Stop is about to be disabled. If it had the keyboard focus, the focus goes to the text
    // field.
    const bool hadFocus = cmdStop->hasFocus();
    searching_ = false;
    lblResult->setText(result);
    const bool canFind = !txtFind->text().isEmpty();
    cmdFindNext->setEnabled(canFind);
    cmdFindPrevious->setEnabled(canFind);
    cmdStop->setEnabled(false);
    if (hadFocus) txtFind->setFocus();
}

void FindDialog::hideEvent(QHideEvent* event) {
    // Close, Escape and the close box all hide the dialog, so each of them stops a running search.
    if (searching_) emit stopRequested();
    QDialog::hideEvent(event);
}
