#include "mainwindow/Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "mainwindow/LegacyConversion.h"
#include "mainwindow/SimpleStatusBar.h"

Form1::Form1() : datAddress(this) {
    setAttribute(Qt::WA_DeleteOnClose);
    setupControls();
    setupButtons();
    setupMenu();
    fitClientArea();
    setupFocusHints();
    setupShortcuts();
    bindFields();
    openAddressBook();
}

Form1::~Form1() = default;

void Form1::openAddressBook() {
    // An Access book left as it is stays closed; the offer has told why.
    const bool accessBookKept =
        offerLegacyConversion(this, store::kFileName) == LegacyConversion::Kept;
    try {
        datAddress.open(store::kFileName, {});
    } catch (const store::StoreError& error) {
        if (!accessBookKept) openError_ = error.what();
    }
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    txtName->setFocus();
    activateWindow();
    // Tell about an unusable or read-only book once the window is on screen.
    QMetaObject::invokeMethod(this, &Form1::reportOpenState, Qt::QueuedConnection);
}

void Form1::reportOpenState() {
    if (!openError_.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), openError_);
    } else if (datAddress.source().isOpen() && datAddress.source().readOnly()) {
        QMessageBox::information(
            this, windowTitle(),
            tr("The address book \"%1\" is read-only: you can look through the cards, but "
               "changes cannot be saved.\nTo change cards, make the file and its folder "
               "writable, then start the program again.")
                .arg(QString::fromStdString(datAddress.source().file())));
    }
}

void Form1::run(void (Form1::*command)()) {
    try {
        (this->*command)();
    } catch (const store::StoreError& error) {
        if (error.kind() != store::StoreError::Kind::CardDeleted) {
            report(error);
        } else if (resolveDeletedCard(error)) {
            run(command);
        }
    }
}

bool Form1::resolveDeletedCard(const store::StoreError& error) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromUtf8(error.what()),
                    QMessageBox::NoButton, this);
    auto* keep = box.addButton(tr("Keep as New Card"), QMessageBox::AcceptRole);
    auto* discard = box.addButton(QMessageBox::Discard);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(keep);
    box.exec();
    if (box.clickedButton() == keep) {
        datAddress.Recordset().KeepAsNewCard();
    } else if (box.clickedButton() == discard) {
        datAddress.Recordset().Delete();
    } else {
        return false;
    }
    return true;
}

void Form1::report(const store::StoreError& error) {
    QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error.what()));
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (keepsPageKey(watched, event)) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (const auto handler = gotFocusHandlers_.value(watched)) (this->*handler)();
    }
    return QMainWindow::eventFilter(watched, event);
}
