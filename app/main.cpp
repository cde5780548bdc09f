#include <QApplication>

#include "mainwindow/Form1.h"
#include "mainwindow/SessionEnd.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Lets the desktop match the window to the installed corvello.desktop.
    QGuiApplication::setDesktopFileName("corvello");
    auto* form = new Form1;  // deletes itself when closed
    form->openBook();
    SessionEnd sessionEnd(form);
    form->show();
    return QApplication::exec();
}
