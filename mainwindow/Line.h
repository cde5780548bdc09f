#pragma once

#include <QLine>
#include <QWidget>

// A straight line from (X1, Y1) to (X2, Y2) in its parent's coordinates, drawn
// in the text colour. It takes no focus and lets clicks through.
class Line : public QWidget {
public:
    static constexpr int kBorderWidth = 4;

    Line(QWidget* parent, QLine line);

    QLine line() const { return line_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLine line_;
};
