#pragma once

#include <QFont>
#include <QString>

namespace resources {

// A font by the family name the window design uses. "Arial" and
// "Times New Roman" resolve through fontconfig to their metric-compatible
// Liberation faces; "MS Sans Serif" is mapped to a face of Arial's widths so
// that captions fit the boxes they were measured for.
QFont font(const QString& family, qreal pointSize, bool bold = false);

}  // namespace resources
