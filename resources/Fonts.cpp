#include "resources/Fonts.h"

#include <QStringList>

namespace resources {

QFont font(const QString& family, qreal pointSize, bool bold) {
    // Adds only the names the substitution list lacks, so repeating it is harmless.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial"});
    QFont result(family);
    result.setPointSizeF(pointSize);
    result.setBold(bold);
    return result;
}

}  // namespace resources
