/*
 * Places a widget over the line's bounding box, grown by half the pen width on each side, and
 * paints the line inside it.
 */
#include "mainwindow/Line.h"

#include <QPainter>

Line::Line(QWidget* parent, QLine line) : QWidget(parent), line_(line) {
    const int margin = kBorderWidth / 2;
    setGeometry(
        QRect(line.p1(), line.p2()).normalized().adjusted(-margin, -margin, margin, margin));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        QPen(palette().color(QPalette::WindowText), kBorderWidth, Qt::SolidLine, Qt::FlatCap));
    // Subtracting pos() turns the parent's coordinates into the widget's own.
    painter.drawLine(line_.translated(-pos()));
}
