// Keys for the four moving commands. They add nothing to the window: each
// runs its button's handler, as a click does, without moving the focus, so
// the status line keeps the hint of the control that has it.
//
// Ctrl+Page Down / Ctrl+Page Up work from every control. Page Down / Page Up
// alone do too, except in the two multi-line fields, which keep them for
// scrolling their text. Alt+Home / Alt+End go to the first and the last card;
// Home and End (with or without Ctrl) stay with the text fields.
//
// Ctrl+Z brings back the card deleted last. A text field with typing to
// undo keeps it for that; from a field with nothing left to undo, or from a
// button, it reaches the window.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

#include "mainwindow/Form1.h"

void Form1::setupShortcuts() {
    const std::pair<QKeySequence, void (Form1::*)()> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), &Form1::cmdNext_Click},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), &Form1::cmdPrevious_Click},
        {QKeySequence(Qt::Key_PageDown), &Form1::cmdNext_Click},
        {QKeySequence(Qt::Key_PageUp), &Form1::cmdPrevious_Click},
        {QKeySequence(Qt::ALT | Qt::Key_Home), &Form1::cmdFirst_Click},
        {QKeySequence(Qt::ALT | Qt::Key_End), &Form1::cmdLast_Click},
        {QKeySequence(QKeySequence::Undo), &Form1::undoDelete},
    };
    for (const auto& [key, handler] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, handler] { runRecordCommand(handler); });
    }
}

bool Form1::keepsPageKey(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::ShortcutOverride) return false;
    if (watched != txtAddress && watched != txtOther) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->modifiers() == Qt::NoModifier &&
           (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
}

bool Form1::passesUndoOn(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::ShortcutOverride) return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) return false;
    if (const auto* line = qobject_cast<QLineEdit*>(watched)) return !line->isUndoAvailable();
    if (const auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
        return !text->document()->isUndoAvailable();
    }
    return false;
}
