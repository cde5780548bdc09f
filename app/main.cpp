#include <QApplication>

#include "mainwindow/Form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    auto* form = new Form1;  // deletes itself when closed
    form->show();
    return QApplication::exec();
}
