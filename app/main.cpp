#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "app/CommandLine.h"
#include "mainwindow/Form1.h"
#include "mainwindow/SessionEnd.h"

namespace {

constexpr int kNoDisplay = 1;
constexpr int kWrongUsage = 2;

// Whether Qt has somewhere to show the window. Without, it would abort with
// advice to reinstall the program, which is never the cause.
bool hasDisplay(const app::OpenBook& open) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return open.platformGiven;
}

int run(const app::ShowHelp&, int, char*[]) {
    std::cout << app::usage();
    return 0;
}

int run(const app::ShowVersion&, int, char*[]) {
    std::cout << "corvello " CORVELLO_VERSION "\n";
    return 0;
}

int run(const app::UsageError& error, int, char*[]) {
    std::cerr << "corvello: " << error.message << ".\n"
              << app::synopsis() << "Run \"corvello --help\" for the options.\n";
    return kWrongUsage;
}

int run(const app::OpenBook& open, int argc, char* argv[]) {
    if (!hasDisplay(open)) {
        std::cerr << "corvello: there is no graphical session to show the window in: neither "
                     "DISPLAY nor WAYLAND_DISPLAY is set.\nStart the program from a desktop "
                     "session, or run it on a virtual display with: xvfb-run -a corvello [BOOK]\n";
        return kNoDisplay;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(CORVELLO_VERSION);
    // Lets the desktop match the window to the installed corvello.desktop.
    QGuiApplication::setDesktopFileName("corvello");
    auto* form = new Form1;  // deletes itself when closed
    form->openBook(open.file, open.userBook ? NewBookFolder::Make : NewBookFolder::MustExist);
    SessionEnd sessionEnd(form);
    form->show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    // The command line is read before Qt starts, so that the help, the
    // version and a wrong command line need no display.
    const auto request = app::parseCommandLine({argv + 1, argv + argc});
    return std::visit([&](const auto& asked) { return run(asked, argc, argv); }, request);
}
