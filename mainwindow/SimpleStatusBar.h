#pragma once

#include <QStatusBar>

class QLabel;

// A status line that shows one text across its whole width. The text sits in
// a permanent widget, so the temporary messages of menus and tooltips never
// hide or clear it.
class SimpleStatusBar : public QStatusBar {
public:
    explicit SimpleStatusBar(QWidget* parent);

    QString SimpleText() const;
    void setSimpleText(const QString& text);

private:
    QLabel* text_;
};
