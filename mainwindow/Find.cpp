// Find: Ctrl+F opens the Find dialog; F3 and Shift+F3 repeat its search
// forwards and backwards. The search runs on the finder's worker thread over
// the book as saved; the card it finds is made current as any move does,
// saving the card being left first, so a failed save is reported and the
// window stays on its card.
#include <QMessageBox>
#include <QShortcut>

#include "dialogs/FindDialog.h"
#include "mainwindow/Finder.h"
#include "mainwindow/Form1.h"

void Form1::setupFind() {
    finder_ = new Finder(this);
    connect(finder_, &Finder::finished, this, &Form1::searchEnded);
    connect(finder_, &Finder::failed, this, [this](const QString& message) {
        findDialog_->failed();
        QMessageBox::warning(this, windowTitle(), message);
    });
    const std::pair<QKeySequence, void (Form1::*)()> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F), &Form1::showFind},
        {QKeySequence(Qt::Key_F3), &Form1::findNext},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), &Form1::findPrevious},
    };
    for (const auto& [key, handler] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
}

void Form1::showFind() {
    if (!findDialog_) {
        findDialog_ = new FindDialog(this);
        connect(findDialog_, &FindDialog::findRequested, this, &Form1::find);
        connect(findDialog_, &FindDialog::stopRequested, finder_, &Finder::stop);
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void Form1::findNext() { findAgain(FindDialog::Direction::Next); }

void Form1::findPrevious() { findAgain(FindDialog::Direction::Previous); }

// Without a text to look for yet, the dialog asks for one.
void Form1::findAgain(FindDialog::Direction direction) {
    if (!findDialog_ || findDialog_->text().isEmpty()) {
        showFind();
        return;
    }
    find(findDialog_->text(), direction);
}

void Form1::find(const QString& text, FindDialog::Direction direction) {
    if (finder_->running()) return;
    if (!datAddress.source().isOpen()) {
        findDialog_->notFound(text);
        return;
    }
    findDialog_->searching();
    finder_->start(datAddress.source().file(), text, datAddress.Recordset().Bookmark(),
                   direction == FindDialog::Direction::Next
                       ? store::CardSearch::Direction::Forward
                       : store::CardSearch::Direction::Backward);
}

void Form1::searchEnded(store::CardSearch::Result result) {
    using Outcome = store::CardSearch::Result::Outcome;
    switch (result.outcome) {
        case Outcome::Found:
            foundCard_ = result.rowid;
            run(&Form1::goToFoundCard);
            findDialog_->found();
            return;
        case Outcome::NotFound:
            findDialog_->notFound(findDialog_->text());
            findDialog_->show();
            return;
        case Outcome::Stopped:
            findDialog_->stopped();
            return;
    }
}

void Form1::goToFoundCard() { datAddress.Recordset().MoveToBookmark(foundCard_); }
