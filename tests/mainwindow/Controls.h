#pragma once

#include <QList>
#include <QString>

namespace mwtest {

// A control of the card that can take the focus, in tab order, with the hint
// its focus shows in the status line and its tooltip (none for text fields).
struct FocusControl {
    QString name;
    QString hint;
    QString tooltip;
};

const QList<FocusControl>& focusControls();

}  // namespace mwtest
