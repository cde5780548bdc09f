#pragma once

#include <QWidget>

// The note shown in the About ME! dialog, as set into its text field:
// fourteen lines, each ended by CR LF.
inline constexpr char kAboutMeNote[] =
    "Do you want to know a little about me?\r\n"
    "\r\n"
    "I have been writing programs for some\r\n"
    "years, mostly small desktop tools that\r\n"
    "make everyday jobs a little easier.\r\n"
    " \r\n"
    "More programs by Quilvane are at:\r\n"
    "https://www.quilvane.example/\r\n"
    "\r\n"
    "Questions or ideas? Write to me at:\r\n"
    "olvenric@quilvane.example\r\n"
    "\r\n"
    "-Olvenric\r\n"
    ":)\r\n";

// The About ME! dialog: a personal note from the author, which the reader may
// edit but which is never stored, and the maker's name. A top-level window
// that nobody owns; closing it destroys it, so the next one shows the note
// unchanged.
class Form3 : public QWidget {
    Q_OBJECT

public:
    Form3();

public slots:
    // Hides the dialog, then unloads (destroys) it, like its close box.
    void cmdOK_Click();
};
