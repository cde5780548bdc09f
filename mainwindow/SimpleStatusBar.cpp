#include "mainwindow/SimpleStatusBar.h"

#include <QLabel>

SimpleStatusBar::SimpleStatusBar(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this)) {
    text_->setObjectName("SimpleText");
    text_->setTextFormat(Qt::PlainText);
    // A long text is cut at the window's edge; it never widens the window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addPermanentWidget(text_, 1);
}

QString SimpleStatusBar::SimpleText() const { return text_->text(); }

void SimpleStatusBar::setSimpleText(const QString& text) {
    text_->setText(text);
    // What is cut off can still be read.
    const bool cut = text_->fontMetrics().horizontalAdvance(text) > text_->contentsRect().width();
    text_->setToolTip(cut ? text : QString());
}
