#pragma once

#include <QMainWindow>
#include <QPointer>

#include "mainwindow/DataControl.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class Form2;
class Form3;
class Line;
class SimpleStatusBar;

namespace store {
class StoreError;
}

// The main window: one contact card at a time, bound to the address book
// "Address.mdb" in the current folder, with the record buttons, the focus
// hints in the status line and the menu bar.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    // Record commands.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();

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
    void bindFields();
    void openAddressBook();
    // Runs a command; a store failure is reported here and nowhere else.
    void run(void (Form1::*command)());
    void report(const store::StoreError& error);
    // Another program deleted the card being saved: the user keeps its text
    // as a new card or lets it go. False when the user cancels.
    bool resolveDeletedCard(const store::StoreError& error);
    void reportOpenState();
    bool saveBeforeClosing();

    QLabel* lblName;
    QLabel* lblAddress;
    QLabel* Label1;
    QLabel* lblHome;
    QLabel* lblWork;
    QLabel* lblFax;
    QLabel* lblEmail;
    QLabel* lblWebsite;
    QLabel* lblOther;
    QLineEdit* txtName;
    QPlainTextEdit* txtAddress;
    QLineEdit* txtWorkPhone;
    QLineEdit* txtHomePhone;
    QLineEdit* txtFax;
    QLineEdit* txtEmail;
    QLineEdit* txtWebsite;
    QPlainTextEdit* txtOther;
    Line* Line1;
    Line* Line2;
    Line* Line3;
    Line* Line4;
    Line* Line5;
    Line* Line6;
    QLabel* Image1;
    QPushButton* cmdFirst;
    QPushButton* cmdLast;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdExit;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    SimpleStatusBar* StatusBar1;
    QMenu* mnuFile;
    QAction* mnuExit;
    QMenu* mnuAbout;
    QAction* mnuAboutMe;
    QAction* mnuAboutCorvello;

    DataControl datAddress;
    QHash<QObject*, void (Form1::*)()> gotFocusHandlers_;
    QPointer<Form2> form2_;
    QPointer<Form3> form3_;
    QString openError_;
    bool shownOnce_ = false;
};
