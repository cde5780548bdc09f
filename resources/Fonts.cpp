#include "Fonts.h"

#include <QStringList>

namespace look {

QFont font(const QString& family, qreal pointSize, bool bold) {
    static const bool substituted = [] {
        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial"});
        return true;
    }();
    (void)substituted;
    QFont result(family);
    result.setPointSizeF(pointSize);
    result.setBold(bold);
    return result;
}

}  // namespace look
