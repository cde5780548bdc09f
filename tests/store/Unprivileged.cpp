/*
 * Runs a check in a forked child and returns the text the child writes back through a pipe. When
 * the process is root, the child drops to the user and group nobody before calling check, and
 * turns an escaping exception into report text. The parent reads until end of file, reaps the
 * child, and replaces the report with a fixed message when the child did not exit with status 0.
 */
#include "tests/store/Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <system_error>

namespace storetest {
namespace {

constexpr uid_t kNobody = 65534;

std::string dropRootAndCheck(const std::function<std::string()>& check) {
    // Groups go first and the user id last, because once the user id is no longer root the process
    // may no longer change its groups or group id.
    if (::getuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        return "cannot become the user nobody";
    }
    try {
        return check();
    } catch (const std::exception& error) {
        // The exception's text becomes the report, so the parent sees it as an ordinary failure
        // message and not as a crash.
        return std::string("exception: ") + error.what();
    }
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace

std::string runUnprivileged(const std::function<std::string()>& check) {
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::close(pipe[0]);
        writeAll(pipe[1], dropRootAndCheck(check));
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[512];
    // The parent closed its own write end above; without that, read would never see end of file,
    // because an open write end would remain.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal or a non-zero exit replaces whatever partial report was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process ended abnormally";
    return report;
}

}  // namespace storetest
