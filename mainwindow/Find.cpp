// Find: Ctrl+F opens the Find dialog; F3 and Shift+F3 repeat its search
// forwards and backwards. The search runs on the finder's worker thread over
// the book as saved; the card it finds is made current as any move does,
// saving the card being left first, so a failed save is reported and the
// window stays on its card.
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>

#include "dialogs/FindDialog.h"
#include "forms/PlaceBeside.h"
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
    if (!findDialog_->isVisible()) placeFind();
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

// Beside the window, never over the card it finds.
void Form1::placeFind() {
    findDialog_->adjustSize();
    // The dialog's frame is not known before it is first shown; the main
    // window's stands in for it.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    findDialog_->move(forms::placeBeside(outer, findDialog_->size().grownBy(frame),
                                         screen()->availableGeometry()));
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
    searchFrom_ = datAddress.Recordset().Bookmark();
    searchDirection_ = direction;
    finder_->start(datAddress.source().file(), text, searchFrom_,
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
            findDialog_->found(foundNote(result.rowid));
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

// The search goes round the book in its order and ends with the card it
// started from: a card found on the far side of an end, or the starting card
// itself, is worth a word.
QString Form1::foundNote(std::int64_t found) const {
    const bool next = searchDirection_ == FindDialog::Direction::Next;
    if (found == searchFrom_) {
        return tr("This is the only card that holds \"%1\".").arg(findDialog_->text());
    }
    if (next && found < searchFrom_) return tr("Went on from the first card.");
    if (!next && found > searchFrom_) return tr("Went on from the last card.");
    return {};
}

void Form1::goToFoundCard() { datAddress.Recordset().MoveToBookmark(foundCard_); }
