/*
 * Drives a real Form1 for the tests. The constructor opens its book, shows it and waits until it
 * is active, so key and mouse events reach it. The readers and actions find widgets by object name
 * through control, which ends the run with qFatal when the form or the widget is missing.
 */
#include "tests/mainwindow/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "mainwindow/SimpleStatusBar.h"

namespace mwtest {

MainWindow::MainWindow() : form_(new Form1) {
    form_->openBook();
    form_->show();
    if (!QTest::qWaitForWindowActive(form_)) qFatal("the main window did not become active");
}

MainWindow::~MainWindow() { delete form_; }

QWidget* MainWindow::control(const QString& name) const {
    if (!form_) qFatal("the main window is gone, looking for %s", qPrintable(name));
    auto* found = form_->findChild<QWidget*>(name);
    if (!found) qFatal("no control named %s", qPrintable(name));
    return found;
}

const QStringList& MainWindow::fields() {
    static const QStringList names = {"txtName", "txtAddress", "txtWorkPhone", "txtHomePhone",
                                      "txtFax",  "txtEmail",   "txtWebsite",   "txtOther"};
    return names;
}

QString MainWindow::shown(const QString& field) const {
    QWidget* widget = control(field);
    // A field is either a QLineEdit or a QPlainTextEdit, and each is read with its own getter.
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
    return control<QPlainTextEdit>(field)->toPlainText();
}

QStringList MainWindow::card() const {
    QStringList card;
    for (const QString& field : fields()) card.append(shown(field));
    return card;
}

QString MainWindow::status() const { return control<SimpleStatusBar>("StatusBar1")->SimpleText(); }

QString MainWindow::focused() const {
    // This is the application-wide focus widget, so the result is empty when nothing has focus.
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

bool MainWindow::fieldReadOnly(const QString& field) const {
    QWidget* widget = control(field);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->isReadOnly();
    return control<QPlainTextEdit>(field)->isReadOnly();
}

void MainWindow::click(const QString& button) const {
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
}

void MainWindow::type(const QString& field, const QString& text) const {
    QWidget* widget = control(field);
    widget->setFocus();
    // Ctrl+A selects the current text, so the typed text replaces it.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Line breaks are sent as Return presses, so "a\nb" becomes a, Return, b.
        if (i > 0) QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines[i]);
    }
}

}  // namespace mwtest
