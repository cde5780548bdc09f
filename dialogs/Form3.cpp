#include "dialogs/Form3.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include "forms/StoredPosition.h"
#include "forms/Unload.h"
#include "resources/Fonts.h"
#include "resources/Pictures.h"
#include "resources/Twips.h"

Form3::Form3() {
    setObjectName("Form3");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("About ME!");
    setWindowIcon(resources::windowIcon());
    setFont(resources::font("MS Sans Serif", 8.25));
    resize(resources::twips(3390), resources::twips(4125));
    forms::moveToStoredPosition(this, 3045, 1830);

    // Created in tab order: txtAboutMe, lblQuilvane (never takes the focus), cmdOK.
    auto* txtAboutMe = new QPlainTextEdit(this);
    txtAboutMe->setObjectName("txtAboutMe");
    txtAboutMe->setGeometry(resources::twipsRect(120, 0, 3135, 2895));
    txtAboutMe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtAboutMe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control; it never types a tab character.
    txtAboutMe->setTabChangesFocus(true);
    // The text widget takes each CR LF as one line break.
    txtAboutMe->setPlainText(QString::fromLatin1(kAboutMeNote));

    auto* lblQuilvane = new QLabel("Quilvane", this);
    lblQuilvane->setObjectName("lblQuilvane");
    lblQuilvane->setGeometry(resources::twipsRect(120, 2880, 3135, 735));
    lblQuilvane->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblQuilvane->setFont(resources::font("Arial", 36, true));

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(resources::twipsRect(1200, 3720, 1095, 375));
    // Enter on the focused button presses it, as on the platform's own dialogs.
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &Form3::cmdOK_Click);
}

void Form3::cmdOK_Click() { forms::unload(this); }
