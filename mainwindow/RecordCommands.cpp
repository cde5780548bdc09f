// The record commands of the button row. Each reads the record set's flags
// afresh at every test; the record set saves the card being left by itself.
#include <QLineEdit>

#include "mainwindow/Form1.h"

void Form1::cmdFirst_Click() {
    if (!datAddress.Recordset().BOF()) datAddress.Recordset().MoveFirst();
}

void Form1::cmdLast_Click() {
    if (!datAddress.Recordset().EOF_()) datAddress.Recordset().MoveLast();
}

void Form1::cmdPrevious_Click() {
    if (!datAddress.Recordset().BOF()) datAddress.Recordset().MovePrevious();
    if (datAddress.Recordset().BOF()) datAddress.Recordset().MoveNext();
}

void Form1::cmdNext_Click() {
    if (!datAddress.Recordset().EOF_()) datAddress.Recordset().MoveNext();
    if (datAddress.Recordset().EOF_()) datAddress.Recordset().MovePrevious();
}

void Form1::cmdAdd_Click() {
    datAddress.Recordset().AddNew();
    txtName->setFocus();
}

void Form1::cmdDelete_Click() {
    const bool bof = datAddress.Recordset().BOF();
    const bool eof = datAddress.Recordset().EOF_();
    if (!bof && !eof) {
        datAddress.Recordset().Delete();
        datAddress.Refresh();
    }
}

void Form1::undoDelete() { datAddress.Recordset().BringBackDeleted(); }
