#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <optional>

#include "dialogs/FindDialog.h"
#include "mainwindow/DataControl.h"
#include "mainwindow/EmptyBookOffer.h"
#include "store/CardSearch.h"
#include "store/StoreError.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Form2;
class Form3;
class Finder;
class SimpleStatusBar;

// The main window: one contact card at a time, bound to an address book,
// with the record buttons, the focus hints in the status line and the menu
// bar. Constructing it reads no file and asks nothing; openBook() does.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    // Opens the address book `file`, once, before the window is shown. An
    // Access book is offered for conversion first (modal questions); a book
    // that cannot be opened leaves the fields empty and read-only, and the
    // reason is shown once the window is on screen; for a book that does not
    // exist, with the offer to make a new, empty one (and its folder, if
    // `folder` says so) and open it.
    void openBook(const std::filesystem::path& file = store::kFileName,
                  NewBookFolder folder = NewBookFolder::MustExist);

    // Saves the current card's changes now, as a move would, and reports a
    // failure; for the session manager.
    void commitData();
    // Saves the current card's changes when nothing can be shown any more
    // (the display is gone); a failure is written to standard error.
    void saveWithoutAsking() noexcept;

    // Record commands.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    // Ctrl+Z: brings back the card deleted last, after saving the card shown.
    void undoDelete();

    // Menu and closing.
    void cmdExit_Click();
    void mnuExit_Click();
    void mnuAboutMe_Click();
    void mnuAboutCorvello_Click();

    // Focus hints.
    void txtName_GotFocus();
    void txtAddress_GotFocus();
    void txtWorkPhone_GotFocus();
    void txtHomePhone_GotFocus();
    void txtFax_GotFocus();
    void txtEmail_GotFocus();
    void txtWebsite_GotFocus();
    void txtOther_GotFocus();
    void cmdFirst_GotFocus();
    void cmdLast_GotFocus();
    void cmdPrevious_GotFocus();
    void cmdNext_GotFocus();
    void cmdAdd_GotFocus();
    void cmdDelete_GotFocus();
    void cmdExit_GotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Unloading: saves the current card and closes the address book.
    void closeEvent(QCloseEvent* event) override;

private:
    void setupControls();
    void setupButtons();
    void setupMenu();
    void fitClientArea();
    void setupFocusHints();
    void setupShortcuts();
    // True for Page Up or Page Down about to reach a multi-line field, which
    // scrolls its text with them rather than letting them move the card.
    bool keepsPageKey(QObject* watched, QEvent* event) const;
    // True for Ctrl+Z about to reach a text field with nothing to undo,
    // which lets the window have it.
    bool passesUndoOn(QObject* watched, QEvent* event) const;
    // Find.
    void setupFind();
    void showFind();
    void placeFind();
    void findNext();
    void findPrevious();
    void findAgain(FindDialog::Direction direction);
    void find(const QString& text, FindDialog::Direction direction);
    void searchEnded(store::CardSearch::Result result);
    void goToFoundCard();
    QString foundNote(std::int64_t found) const;
    void bindFields();
    // Runs a command for Qt: no exception leaves it. A failure is reported
    // here and nowhere else; a card deleted by another program is resolved
    // with the user and the command run again.
    void run(void (Form1::*command)());
    // Runs one step and reports its failure, except that a card deleted by
    // another program, or one another program saved other text in, is
    // handed back, for the caller to resolve.
    std::optional<store::StoreError> attempt(const std::function<void()>& step);
    void report(const std::exception& error);
    // Asks what to do with a card that cannot be saved as it is (another
    // program deleted it, or saved other text in a changed field) and does
    // it; true when the command that failed may run again.
    bool resolveCard(const store::StoreError& error);
    // Another program deleted the card being saved: the user keeps its text
    // as a new card or lets it go. False when the user cancels, or when that
    // fails (then it has been reported).
    bool resolveDeletedCard(const store::StoreError& error);
    // Another program saved other text in a field the user changed: the user
    // keeps the typed text (the other text goes to Other) or takes the other.
    bool resolveConflict(const store::StoreError& error);
    void reportOpenState();
    void offerMissingBook();
    // Without a book: why nothing can be changed, in the status line.
    bool bookOpen() const;
    void setNoBookReason(const QString& startUpMessage);
    void tellNoBook();
    void runRecordCommand(void (Form1::*command)());
    void watchTypingWithoutBook(QObject* watched, QEvent* event);
    bool saveBeforeClosing();
    void saveCurrentCard();

    // The controls read after set-up. The labels, lines, logo and menus are
    // children too, named like these, but nothing reads them later.
    QLineEdit* txtName;
    QPlainTextEdit* txtAddress;
    QLineEdit* txtWorkPhone;
    QLineEdit* txtHomePhone;
    QLineEdit* txtFax;
    QLineEdit* txtEmail;
    QLineEdit* txtWebsite;
    QPlainTextEdit* txtOther;
    QPushButton* cmdFirst;
    QPushButton* cmdLast;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdExit;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    SimpleStatusBar* StatusBar1;

    DataControl datAddress;
    QHash<QObject*, void (Form1::*)()> gotFocusHandlers_;
    QPointer<Form2> form2_;
    QPointer<Form3> form3_;
    Finder* finder_ = nullptr;
    QPointer<FindDialog> findDialog_;
    // The card the last search found, for goToFoundCard.
    std::int64_t foundCard_ = 0;
    // Where the running search started, and which way it goes.
    std::int64_t searchFrom_ = 0;
    FindDialog::Direction searchDirection_ = FindDialog::Direction::Next;
    QString openError_;
    // Why no book is open, for the status line.
    QString noBookReason_;
    // The book that did not exist, and whether its folder may be made.
    std::optional<store::StoreError> missingBook_;
    NewBookFolder newBookFolder_ = NewBookFolder::MustExist;
    bool shownOnce_ = false;
};
