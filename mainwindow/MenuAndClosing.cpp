// The menu bar, the two ways out, and what closing the window does: the
// current card is saved and the address book closed. A failed save never
// loses the text silently: the user chooses to retry, discard or stay. Also
// the saves asked for when the session ends.
#include <QCloseEvent>
#include <QMessageBox>
#include <iostream>

#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "forms/Unload.h"
#include "mainwindow/Form1.h"

void Form1::cmdExit_Click() { forms::unload(this); }

void Form1::mnuExit_Click() { forms::unload(this); }

// A dialog whose OK was pressed a moment ago may not be deleted yet; it is
// unloaded all the same, so a new one is made.
void Form1::mnuAboutMe_Click() {
    if (!form3_ || form3_->isHidden()) form3_ = new Form3;
    form3_->show();
    form3_->raise();
    form3_->activateWindow();
}

void Form1::mnuAboutCorvello_Click() {
    if (!form2_ || form2_->isHidden()) form2_ = new Form2;
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (saveBeforeClosing()) {
        event->accept();
        return;
    }
    event->ignore();
    show();
}

bool Form1::saveBeforeClosing() {
    for (;;) {
        std::optional<store::StoreError> failure;
        try {
            datAddress.close(store::DataSource::Unsaved::Save);
            return true;
        } catch (const store::StoreError& error) {
            failure = error;
        } catch (const std::exception& error) {
            report(error);
            return false;
        }
        // Retrying cannot bring back a card that another program deleted:
        // the user keeps its text as a new card or lets it go.
        if (failure->kind() == store::StoreError::Kind::CardDeleted ||
            failure->kind() == store::StoreError::Kind::Conflict) {
            if (resolveCard(*failure)) continue;
            return false;
        }
        QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromUtf8(failure->what()),
                        QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setInformativeText(
            tr("Retry saving, discard the changes to this card and close, "
               "or cancel to keep the window open?"));
        box.setDefaultButton(QMessageBox::Retry);
        switch (box.exec()) {
            case QMessageBox::Retry:
                continue;
            case QMessageBox::Discard:
                datAddress.close(store::DataSource::Unsaved::Discard);
                return true;
            default:
                return false;
        }
    }
}

void Form1::commitData() { run(&Form1::saveCurrentCard); }

void Form1::saveCurrentCard() { datAddress.Recordset().Update(); }

void Form1::saveWithoutAsking() noexcept {
    try {
        try {
            saveCurrentCard();
        } catch (const store::StoreError& error) {
            if (error.kind() != store::StoreError::Kind::Conflict) throw;
            // Nobody can be asked: both texts are kept.
            datAddress.Recordset().ResolveConflict(store::Recordset::Keep::Typed);
            saveCurrentCard();
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
    }
}
