// The status line shows a hint for the control that last received the focus,
// however it got there; the buttons carry tooltips.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "mainwindow/Form1.h"
#include "mainwindow/SimpleStatusBar.h"

namespace {

// Hint texts for the status line; each is used twice, as a control's accessible description in
// setupFocusHints and as the text its _GotFocus handler shows, so changing one here changes both.
constexpr auto kNameHint = "Input Name...";
constexpr auto kAddressHint = "Enter Address";
constexpr auto kWorkPhoneHint = "Enter Work Phone Number";
constexpr auto kHomePhoneHint = "Enter Home Phone Number";
constexpr auto kFaxHint = "Enter Fax Number";
constexpr auto kEmailHint = "Enter Contact's E-mail Address";
constexpr auto kWebsiteHint = "Enter Contact's Website";
constexpr auto kOtherHint = "Enter Other Information";
// The button hints differ from the button tooltips set further down.
constexpr auto kFirstHint = "Move to First Record";
constexpr auto kLastHint = "Move to Last Record";
constexpr auto kPreviousHint = "Move to Previous Record";
constexpr auto kNextHint = "Move to Next Record";
constexpr auto kAddHint = "Add Record";
constexpr auto kDeleteHint = "Delete Record";
constexpr auto kExitHint = "Exit Program";

}  // namespace

// Each row ties a control to its handler and its hint. Form1::eventFilter looks the watched object
// up in gotFocusHandlers_ on FocusIn and calls what it finds, so a control left out of this table
// gets no hint in the status line.
void Form1::setupFocusHints() {
    struct FocusHint {
        QWidget* control;
        void (Form1::*gotFocus)();
        const char* hint;
    };
    const FocusHint hints[] = {
        {txtName, &Form1::txtName_GotFocus, kNameHint},
        {txtAddress, &Form1::txtAddress_GotFocus, kAddressHint},
        {txtWorkPhone, &Form1::txtWorkPhone_GotFocus, kWorkPhoneHint},
        {txtHomePhone, &Form1::txtHomePhone_GotFocus, kHomePhoneHint},
        {txtFax, &Form1::txtFax_GotFocus, kFaxHint},
        {txtEmail, &Form1::txtEmail_GotFocus, kEmailHint},
        {txtWebsite, &Form1::txtWebsite_GotFocus, kWebsiteHint},
        {txtOther, &Form1::txtOther_GotFocus, kOtherHint},
        {cmdFirst, &Form1::cmdFirst_GotFocus, kFirstHint},
        {cmdLast, &Form1::cmdLast_GotFocus, kLastHint},
        {cmdPrevious, &Form1::cmdPrevious_GotFocus, kPreviousHint},
        {cmdNext, &Form1::cmdNext_GotFocus, kNextHint},
        {cmdAdd, &Form1::cmdAdd_GotFocus, kAddHint},
        {cmdDelete, &Form1::cmdDelete_GotFocus, kDeleteHint},
        {cmdExit, &Form1::cmdExit_GotFocus, kExitHint},
    };
    for (const auto& [control, gotFocus, hint] : hints) {
        // The map is keyed by the control itself; the handler runs through a member pointer.
        gotFocusHandlers_.insert(control, gotFocus);
        // Without this filter Form1::eventFilter never sees the control's focus events, however it
        // got the focus.
        control->installEventFilter(this);
        // The status line is not announced; screen readers get the hint here.
        control->setAccessibleDescription(hint);
    }

    // Only the buttons get tooltips; the text fields have their hints alone.
    const std::pair<QPushButton*, const char*> tooltips[] = {
        {cmdFirst, "First Record"},
        {cmdLast, "Last Record"},
        {cmdPrevious, "Previous Record"},
        {cmdNext, "Next Record"},
        {cmdAdd, "Add Record"},
        {cmdDelete, "Delete Record"},
        {cmdExit, "Exit Program and Save Changes"},
    };
    for (const auto& [button, tooltip] : tooltips) {
        button->setToolTip(tooltip);
        // The accessible name is the same text as the tooltip.
        button->setAccessibleName(tooltip);
    }
}

// Each handler replaces the status line's text outright, and the hint stays until another listed
// control takes the focus.
void Form1::txtName_GotFocus() { StatusBar1->setSimpleText(kNameHint); }
void Form1::txtAddress_GotFocus() { StatusBar1->setSimpleText(kAddressHint); }
void Form1::txtWorkPhone_GotFocus() { StatusBar1->setSimpleText(kWorkPhoneHint); }
void Form1::txtHomePhone_GotFocus() { StatusBar1->setSimpleText(kHomePhoneHint); }
void Form1::txtFax_GotFocus() { StatusBar1->setSimpleText(kFaxHint); }
void Form1::txtEmail_GotFocus() { StatusBar1->setSimpleText(kEmailHint); }
void Form1::txtWebsite_GotFocus() { StatusBar1->setSimpleText(kWebsiteHint); }
void Form1::txtOther_GotFocus() { StatusBar1->setSimpleText(kOtherHint); }
void Form1::cmdFirst_GotFocus() { StatusBar1->setSimpleText(kFirstHint); }
void Form1::cmdLast_GotFocus() { StatusBar1->setSimpleText(kLastHint); }
void Form1::cmdPrevious_GotFocus() { StatusBar1->setSimpleText(kPreviousHint); }
void Form1::cmdNext_GotFocus() { StatusBar1->setSimpleText(kNextHint); }
void Form1::cmdAdd_GotFocus() { StatusBar1->setSimpleText(kAddHint); }
void Form1::cmdDelete_GotFocus() { StatusBar1->setSimpleText(kDeleteHint); }
void Form1::cmdExit_GotFocus() { StatusBar1->setSimpleText(kExitHint); }
