/*
 * Builds the About window: a black top-level widget, freed when it closes, holding a large green
 * title, a smaller green credit line, a stretched logo picture and an OK button. Every size and
 * position is given in twips and converted by the resources helpers. The window is placed through
 * forms::moveToStoredPosition before its children are added. OK calls cmdOK_Click, which hands the
 * form to forms::unload.
 */
#include "dialogs/Form2.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "forms/StoredPosition.h"
#include "forms/Unload.h"
#include "resources/Fonts.h"
#include "resources/Pictures.h"
#include "resources/Twips.h"

namespace {

// Each label gets its own palette with pure green text, so only its text colour differs from the
// window's, and it is centred horizontally against its top edge.
QLabel* greenLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    label->setPalette(palette);
    return label;
}

}  // namespace

Form2::Form2() {
    setObjectName("Form2");
    // Qt deletes the widget once it closes, so each showing needs a new Form2, and a pointer kept
    // past closing dangles.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("About Corvello");
    setWindowIcon(resources::windowIcon());
    setFont(resources::font("MS Sans Serif", 8.25));
    resize(resources::twips(3690), resources::twips(2970));
    forms::moveToStoredPosition(this, 2895, 2175);

    // The window's black reaches the labels too: they draw no background of
    // their own.
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::black);
    setPalette(background);

    auto* lblTitle = greenLabel(this, "lblTitle", "Corvello v1.0");
    lblTitle->setGeometry(resources::twipsRect(120, 240, 3375, 375));
    // The title's own font replaces the one it took from the window, which the credit label keeps.
    lblTitle->setFont(resources::font("MS Sans Serif", 18, true));

    auto* lblMane = greenLabel(this, "lblMane", "By Olvenric");
    lblMane->setGeometry(resources::twipsRect(1080, 840, 1215, 255));

    auto* Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(resources::twipsRect(1320, 1320, 975, 855));
    Image1->setPixmap(resources::logoPicture());
    // The picture is stretched to the 975 by 855 twip box, whatever its pixel size.
    Image1->setScaledContents(true);

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(resources::twipsRect(1920, 2520, 1335, 375));
    // Enter on the focused button presses it, as on the platform's own dialogs.
    cmdOK->setAutoDefault(true);
    // With this as the context, the connection goes when the form is destroyed.
    connect(cmdOK, &QPushButton::clicked, this, &Form2::cmdOK_Click);
}

void Form2::cmdOK_Click() { forms::unload(this); }
