#include "mainwindow/SimpleStatusBar.h"

#include <QLabel>

SimpleStatusBar::SimpleStatusBar(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this)) {
    text_->setObjectName("SimpleText");
    text_->setTextFormat(Qt::PlainText);
    addPermanentWidget(text_, 1);
}

QString SimpleStatusBar::SimpleText() const { return text_->text(); }

void SimpleStatusBar::setSimpleText(const QString& text) { text_->setText(text); }
