#include "Form3.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include "Fonts.h"
#include "Pictures.h"
#include "StoredPosition.h"
#include "Twips.h"
#include "Unload.h"

Form3::Form3() {
    setObjectName("Form3");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("About ME!");
    setWindowIcon(look::windowIcon());
    setFont(look::font("MS Sans Serif", 8.25));
    resize(look::twips(3390), look::twips(4125));
    dialogs::moveToStoredPosition(this, 3045, 1830);

    // Created in tab order: txtAboutMe, lblQuilvane (never takes the focus), cmdOK.
    auto* txtAboutMe = new QPlainTextEdit(this);
    txtAboutMe->setObjectName("txtAboutMe");
    txtAboutMe->setGeometry(look::twipsRect(120, 0, 3135, 2895));
    txtAboutMe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtAboutMe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control; it never types a tab character.
    txtAboutMe->setTabChangesFocus(true);
    // The text widget takes each CR LF as one line break.
    txtAboutMe->setPlainText(QString::fromLatin1(kAboutMeNote));

    auto* lblQuilvane = new QLabel("Quilvane", this);
    lblQuilvane->setObjectName("lblQuilvane");
    lblQuilvane->setGeometry(look::twipsRect(120, 2880, 3135, 735));
    lblQuilvane->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblQuilvane->setFont(look::font("Arial", 36, true));

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(look::twipsRect(1200, 3720, 1095, 375));
    // Enter on the focused button presses it, as on the platform's own dialogs.
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &Form3::cmdOK_Click);
}

void Form3::cmdOK_Click() { dialogs::unload(this); }
