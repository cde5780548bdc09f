/*
 * Builds the main window, opens the address book and sends every book operation through one error
 * path. openBook records why a book could not be opened instead of telling at once; showEvent then
 * queues reportOpenState, which shows the offer for a missing book, the open error or the
 * read-only notice once the window is on screen. run, attempt and resolveCard rerun a command
 * after the user settles a conflicting or deleted card. The event filter handles page keys, typing
 * with no book, undo and focus hints.
 */
#include "mainwindow/Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "mainwindow/LegacyConversion.h"
#include "mainwindow/SimpleStatusBar.h"

// datAddress calls report() when handing typed text to the record set fails.
Form1::Form1() : datAddress(this, [this](const std::exception& error) { report(error); }) {
    setAttribute(Qt::WA_DeleteOnClose);
    setupControls();
    setupButtons();
    setupMenu();
    fitClientArea();
    setupFocusHints();
    setupShortcuts();
    setupFind();
    bindFields();
}

Form1::~Form1() = default;

void Form1::openBook(const std::filesystem::path& file, NewBookFolder folder) {
    // An Access book left as it is stays closed; the offer has told why.
    const bool accessBookKept = offerLegacyConversion(this, file) == LegacyConversion::Kept;
    try {
        datAddress.open(file, {});
    } catch (const store::StoreError& error) {
        // For a kept Access book this explanation replaces the store error, whatever its kind.
        if (accessBookKept) {
            setNoBookReason(tr("The address book \"%1\" is in the older Access format and has "
                               "not been converted. Start the program again to convert it.")
                                .arg(QString::fromStdString(file.string())));
            return;
        }
        // A missing file is kept whole in missingBook_ so that the offer can be made once the
        // window shows; other store errors keep only their text.
        if (error.kind() == store::StoreError::Kind::FileMissing) {
            missingBook_ = error;
            newBookFolder_ = folder;
            setNoBookReason(
                tr("Cannot open the address book \"%1\": %2. Start the program again to make "
                   "one there, or put your address book at that place first.")
                    .arg(QString::fromStdString(error.file()),
                         QString::fromStdString(error.reason())));
        } else {
            openError_ = error.what();
            setNoBookReason(openError_);
        }
    } catch (const std::exception& error) {
        // A failure that is not a StoreError has no message of its own, so one is built that names
        // the file.
        openError_ =
            tr("Cannot open the address book \"%1\": %2.\nCheck the file and its "
               "folder, then start the program again.")
                .arg(QString::fromStdString(file.string()), QString::fromUtf8(error.what()));
        setNoBookReason(openError_);
    }
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show focuses the name and reports; later shows do neither.
    if (shownOnce_) return;
    shownOnce_ = true;
    txtName->setFocus();
    activateWindow();
    // Tell about an unusable or read-only book once the window is on screen.
    QMetaObject::invokeMethod(this, &Form1::reportOpenState, Qt::QueuedConnection);
}

void Form1::reportOpenState() {
    if (missingBook_) {
        offerMissingBook();
    } else if (!openError_.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), openError_);
    } else if (datAddress.source().isOpen() && datAddress.source().readOnly()) {
        QMessageBox::information(
            this, windowTitle(),
            tr("The address book \"%1\" is read-only: %2. You can look through the cards, "
               "but changes cannot be saved.\nTo change cards, make the file and its folder "
               "writable, or give the table's eight columns the type TEXT, then start the "
               "program again.")
                .arg(QString::fromStdString(datAddress.source().file()),
                     QString::fromStdString(datAddress.source().readOnlyReason())));
    }
}

void Form1::offerMissingBook() {
    // std::exchange empties missingBook_ before the offer, so the offer is made only once.
    const store::StoreError missing = *std::exchange(missingBook_, std::nullopt);
    if (!offerEmptyBook(this, missing, newBookFolder_)) return;
    // A failure to open the newly made book goes through attempt and so is reported.
    attempt([&] { datAddress.open(missing.file(), {}); });
}

// Reruns the command for as long as attempt hands back a conflicting or deleted card and the user
// settles it. For a conflict met while moving, choosing Keep My Text calls ResolveConflict and the
// move runs again; Cancel ends the loop.
void Form1::run(void (Form1::*command)()) {
    for (;;) {
        const auto unsaved = attempt([&] { (this->*command)(); });
        if (!unsaved || !resolveCard(*unsaved)) return;
    }
}

// Only CardDeleted and Conflict go back to the caller; every other failure is reported here and
// yields nullopt, which ends run.
std::optional<store::StoreError> Form1::attempt(const std::function<void()>& step) {
    try {
        step();
    } catch (const store::StoreError& error) {
        if (error.kind() == store::StoreError::Kind::CardDeleted ||
            error.kind() == store::StoreError::Kind::Conflict) {
            return error;
        }
        report(error);
    } catch (const std::exception& error) {
        report(error);
    }
    return std::nullopt;
}

bool Form1::resolveCard(const store::StoreError& error) {
    return error.kind() == store::StoreError::Kind::Conflict ? resolveConflict(error)
                                                             : resolveDeletedCard(error);
}

bool Form1::resolveConflict(const store::StoreError& error) {
    QMessageBox box(QMessageBox::Question, windowTitle(), QString::fromUtf8(error.what()),
                    QMessageBox::NoButton, this);
    auto* typed = box.addButton(tr("Keep My Text"), QMessageBox::AcceptRole);
    auto* other = box.addButton(tr("Take the Other Text"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(typed);
    box.exec();
    using Keep = store::Recordset::Keep;
    // Cancel and the close box resolve nothing, and run stops without rerunning.
    if (box.clickedButton() == typed) {
        datAddress.Recordset().ResolveConflict(Keep::Typed);
    } else if (box.clickedButton() == other) {
        datAddress.Recordset().ResolveConflict(Keep::Other);
    } else {
        return false;
    }
    return true;
}

bool Form1::resolveDeletedCard(const store::StoreError& error) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromUtf8(error.what()),
                    QMessageBox::NoButton, this);
    auto* keep = box.addButton(tr("Keep as New Card"), QMessageBox::AcceptRole);
    auto* discard = box.addButton(QMessageBox::Discard);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(keep);
    box.exec();
    // Neither choice can find the card deleted again, so a failure here is
    // only reported; the text stays on the card.
    bool done = false;
    if (box.clickedButton() == keep) {
        attempt([&] {
            datAddress.Recordset().KeepAsNewCard();
            done = true;
        });
    } else if (box.clickedButton() == discard) {
        attempt([&] {
            datAddress.Recordset().Delete();
            done = true;
        });
    }
    return done;
}

void Form1::report(const std::exception& error) {
    // A store failure's text is a whole message; anything else only says
    // what went wrong.
    if (dynamic_cast<const store::StoreError*>(&error)) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error.what()));
        return;
    }
    QMessageBox::warning(
        this, windowTitle(),
        tr("Cannot finish this on the address book \"%1\": %2.\nYour changes are still on the "
           "card. Try again; if this keeps happening, copy your changes elsewhere and start the "
           "program again.")
            .arg(QString::fromStdString(datAddress.source().file()),
                 QString::fromUtf8(error.what())));
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // The order matters: a page key is taken first; typing without a book is watched for every
    // event and never stops it; undo is checked next; focus hints are looked for only on events
    // that get this far.
    if (keepsPageKey(watched, event)) {
        event->accept();
        return true;
    }
    watchTypingWithoutBook(watched, event);
    if (passesUndoOn(watched, event)) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        // value() gives a null member pointer for a control with no hint, and nothing is called.
        if (const auto handler = gotFocusHandlers_.value(watched)) (this->*handler)();
    }
    return QMainWindow::eventFilter(watched, event);
}
