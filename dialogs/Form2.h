#pragma once

#include <QWidget>

// The About dialog: the program's title and version, the author's credit and
// the logo, green on black. A top-level window that nobody owns; closing it
// destroys it.
class Form2 : public QWidget {
    Q_OBJECT

public:
    Form2();

public slots:
    // Hides the dialog, then unloads (destroys) it, like its close box.
    void cmdOK_Click();
};
