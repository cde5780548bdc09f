/*
 * Runs a callback in a forked child and collects what it writes to a pipe, within a time limit.
 * runInChild makes a close-on-exec pipe and forks. In the child, runChild silences standard output
 * and error, runs the work on the write end, and exits with 0, or with 125 when the work throws.
 * The parent closes its own write end, so that end-of-file arrives once the child's copy closes.
 * It then polls and reads until end-of-file or the deadline. Descriptor and Child own the pipe
 * ends and the process, so an exception still closes the pipe and kills and reaps the child.
 */
#include "legacy/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace legacy {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWorkFailed = 125;

[[noreturn]] void failWith(const char* doing) {
    throw std::system_error(errno, std::generic_category(), doing);
}

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    void close() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

[[noreturn]] void runChild(const std::function<void(int)>& work, int output, pid_t parent) {
    // A child left behind by a parent that died must not keep reading.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, the death signal will never come, so the child
    // leaves at once.
    if (::getppid() != parent) ::_exit(kWorkFailed);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
    }
    try {
        work(output);
    } catch (...) {
        ::_exit(kWorkFailed);
    }
    // _exit, not exit: the parent's atexit handlers and static objects are
    // the parent's business.
    ::_exit(0);
}

// Reaps the child, killing it first unless it is known to have ended.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void kill() { ::kill(pid_, SIGKILL); }
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Zero marks the child as reaped, so the destructor neither kills nor waits again.
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_;
};

}  // namespace

ChildOutcome runInChild(const std::function<void(int output)>& work,
                        std::chrono::milliseconds limit) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) failWith("making a pipe");
    Descriptor reading(ends[0]);
    Descriptor writing(ends[1]);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) failWith("starting a child process");
    if (pid == 0) {
        reading.close();
        runChild(work, writing.get(), parent);
    }
    Child child(pid);
    writing.close();

    ChildOutcome outcome;
    const auto deadline = Clock::now() + limit;
    std::array<char, 65536> buffer;
    for (;;) {
        // Rounded up, so that 0.4 ms left polls for 1 ms rather than with a zero timeout that
        // returns at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            child.kill();
            child.wait();
            outcome.end = ChildOutcome::End::TimedOut;
            return outcome;
        }
        pollfd ready{reading.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) failWith("waiting for the child process");
        // An interrupted poll or a timeout loops back, so the deadline is checked again first.
        if (polled <= 0) continue;
        const ssize_t got = ::read(reading.get(), buffer.data(), buffer.size());
        if (got < 0 && errno != EINTR) failWith("reading from the child process");
        // End-of-file: the child's write end has closed, normally because it exited.
        if (got == 0) break;
        if (got > 0) outcome.output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // The pipe closes only when the child ends, so this wait is short.
    const int status = child.wait();
    if (WIFSIGNALED(status)) {
        outcome.end = ChildOutcome::End::Killed;
        outcome.status = WTERMSIG(status);
    } else {
        // The end stays Exited; a status of 125 means the work threw or the parent was already
        // gone.
        outcome.status = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace legacy
