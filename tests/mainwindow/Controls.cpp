/*
 * Lists the card's fifteen focusable controls in tab order: eight text fields, then seven buttons.
 * Each comes with the status hint and tooltip it should show, the text fields having an empty
 * tooltip.
 */
#include "tests/mainwindow/Controls.h"

namespace mwtest {

const QList<FocusControl>& focusControls() {
    // A function-local static, built on the first call and shared by reference after that.
    static const QList<FocusControl> controls = {
        {"txtName", "Input Name...", ""},
        {"txtAddress", "Enter Address", ""},
        {"txtWorkPhone", "Enter Work Phone Number", ""},
        {"txtHomePhone", "Enter Home Phone Number", ""},
        {"txtFax", "Enter Fax Number", ""},
        {"txtEmail", "Enter Contact's E-mail Address", ""},
        {"txtWebsite", "Enter Contact's Website", ""},
        {"txtOther", "Enter Other Information", ""},
        {"cmdFirst", "Move to First Record", "First Record"},
        {"cmdLast", "Move to Last Record", "Last Record"},
        {"cmdPrevious", "Move to Previous Record", "Previous Record"},
        {"cmdDelete", "Delete Record", "Delete Record"},
        {"cmdAdd", "Add Record", "Add Record"},
        {"cmdNext", "Move to Next Record", "Next Record"},
        {"cmdExit", "Exit Program", "Exit Program and Save Changes"},
    };
    return controls;
}

}  // namespace mwtest
