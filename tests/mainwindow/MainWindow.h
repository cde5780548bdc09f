#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "mainwindow/Form1.h"

namespace mwtest {

// The main window, opened on the book in the current folder and shown. It is
// deleted with this object, without the saving of a close, unless it has
// closed by itself.
class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Form1* operator->() const { return form_; }
    Form1* form() const { return form_; }
    // True once the window has closed and deleted itself.
    bool gone() const { return form_.isNull(); }

    // The control of that object name; the test fails hard if there is none.
    QWidget* control(const QString& name) const;
    template <typename Control>
    Control* control(const QString& name) const {
        auto* found = dynamic_cast<Control*>(control(name));
        if (!found) qFatal("%s is not of the expected class", qPrintable(name));
        return found;
    }

    // What a text field shows, line breaks as LF.
    QString shown(const QString& field) const;
    // The names of the eight fields in column order.
    static const QStringList& fields();
    // What all eight fields show, in column order.
    QStringList card() const;
    // The status line's one text.
    QString status() const;
    QString focused() const;
    bool fieldReadOnly(const QString& field) const;

    // Clicks a button with the mouse.
    void click(const QString& button) const;
    // Replaces a field's text by typing, as the user would: select all, then
    // type. In the multi-line fields "\n" is typed as the Enter key.
    void type(const QString& field, const QString& text) const;

private:
    QPointer<Form1> form_;
};

}  // namespace mwtest
