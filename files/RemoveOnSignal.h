#pragma once

#include <signal.h>

#include <filesystem>

namespace files {

// Removes an unfinished file if the process is ended by a signal while this
// object lives. Any number of files may be guarded at once, each on its own;
// ending the guard of one leaves the others guarded. The signals are all
// that end a process by default (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGUSR1, SIGABRT, ...): the handler removes the guarded files, then lets
// the signal end the process as it would have. A signal that the program
// already handles or ignores is left alone, and the signals get their default
// action back once no file is guarded. A forked child never removes its
// parent's files. Throws std::length_error when the name is too long or too
// many files are guarded at once.
class RemoveOnSignal {
public:
    explicit RemoveOnSignal(const std::filesystem::path& file);
    ~RemoveOnSignal();
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

private:
    int slot_;
};

// Holds back the signals that RemoveOnSignal handles while it lives, so that
// making a file and guarding it happen as one step.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace files
