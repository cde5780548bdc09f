#include "files/RemoveOnSignal.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace files {
namespace {

// A signal handler may only use async-signal-safe calls and lock-free
// atomics, so the names wait in fixed slots.
constexpr int kSlots = 32;
enum State : int { Free, Taken, Armed };
static_assert(std::atomic<int>::is_always_lock_free);

struct Slot {
    std::atomic<int> state{Free};
    pid_t owner = 0;
    char name[PATH_MAX] = {};
};
std::array<Slot, kSlots> slots;

// The signals whose default action ends the process.
std::vector<int> endingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
    for (int real = SIGRTMIN; real <= SIGRTMAX; ++real) signals.push_back(real);
    return signals;
}

const std::vector<int>& signals() {
    static const std::vector<int> all = endingSignals();
    return all;
}

extern "C" void removeGuardedFiles(int signal) {
    const pid_t self = ::getpid();
    for (Slot& slot : slots) {
        if (slot.state.load() == Armed && slot.owner == self) ::unlink(slot.name);
    }
    // The signal is blocked while its handler runs: raised again with its
    // default action, it ends the process as soon as the handler returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

// The handler is in place while any file is guarded; the signals it took
// over get their default action back when the last guard ends.
std::mutex guarding;
int guardedFiles = 0;
std::vector<int> handled;

void installHandler() {
    for (const int signal : signals()) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0) continue;
        const bool byDefault = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_DFL;
        if (!byDefault) continue;
        struct sigaction action {};
        action.sa_handler = removeGuardedFiles;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(signal, &action, nullptr) == 0) handled.push_back(signal);
    }
}

// Signals that the program has taken over meanwhile stay as they are.
void removeHandler() {
    for (const int signal : handled) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != removeGuardedFiles) continue;
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
    }
    handled.clear();
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::filesystem::path& file) : slot_(-1) {
    const std::string& name = file.native();
    if (name.size() >= PATH_MAX) throw std::length_error("the file name is too long: " + name);
    const std::lock_guard lock(guarding);
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].state.load() != Free) continue;
        slots[i].state.store(Taken);
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].owner = ::getpid();
        slots[i].state.store(Armed);
        slot_ = i;
        if (guardedFiles++ == 0) installHandler();
        return;
    }
    throw std::length_error("too many unfinished files at once");
}

RemoveOnSignal::~RemoveOnSignal() {
    const std::lock_guard lock(guarding);
    slots[slot_].state.store(Free);
    if (--guardedFiles == 0) removeHandler();
}

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : signals()) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace files
