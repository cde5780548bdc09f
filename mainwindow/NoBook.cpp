// A window without a book: its fields take no typing and its record buttons
// do nothing. The first key that would edit a field, and every record
// command, says why in the status line, with what to do, in the words of the
// message at start-up; the next control to get the focus shows its hint as
// always.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "mainwindow/Form1.h"
#include "mainwindow/SimpleStatusBar.h"

namespace {

// A key that would change a field's text, rather than move through it,
// select or copy.
bool editingKey(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (key.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

}  // namespace

void Form1::setNoBookReason(const QString& startUpMessage) {
    noBookReason_ = tr("Nothing can be changed: %1").arg(startUpMessage.simplified());
}

void Form1::tellNoBook() {
    if (StatusBar1->SimpleText() != noBookReason_) StatusBar1->setSimpleText(noBookReason_);
}

bool Form1::bookOpen() const { return datAddress.source().isOpen(); }

void Form1::runRecordCommand(void (Form1::*command)()) {
    if (!bookOpen()) {
        tellNoBook();
        return;
    }
    run(command);
}

void Form1::watchTypingWithoutBook(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || bookOpen()) return;
    if (!qobject_cast<QLineEdit*>(watched) && !qobject_cast<QPlainTextEdit*>(watched)) return;
    if (editingKey(*static_cast<QKeyEvent*>(event))) tellNoBook();
}
