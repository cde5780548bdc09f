/*
 * Starts corvello-db as a child process with fork and execv, working in a chosen folder, with its
 * standard output and error sent to two files named after that folder and placed in its parent.
 * wait polls the child until it ends or a time limit passes, then reads both files into an Ended
 * and deletes them. The destructor kills and reaps a child that was never waited for, and run
 * pairs the two for a program that should simply end.
 */
#include "tests/cli/Program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace toolstest {

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void redirect(const fs::path& file, int descriptor) {
    const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened >= 0) ::dup2(opened, descriptor);
}

}  // namespace

Program::Program(const std::vector<std::string>& arguments, const fs::path& folder)
    : out_(folder.parent_path() / (folder.filename().string() + ".out")),
      err_(folder.parent_path() / (folder.filename().string() + ".err")) {
    std::vector<std::string> words{CORVELLO_DB};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // In the parent, pid_ is the child's id (or -1 if fork failed) and the constructor returns
    // here; only the child goes on.
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    redirect(out_, STDOUT_FILENO);
    redirect(err_, STDERR_FILENO);
    // Without this, a SIGQUIT sent by a test could leave a core file in the working folder, whose
    // contents the tests check.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Ignored signals and the blocked mask both survive execv, so whatever the test runner ignores
    // or blocks is set back to the default.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

Program::~Program() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
}

Ended Program::wait(std::chrono::milliseconds limit) {
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid_, &ended.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &ended.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Marked as ended so that the destructor kills nothing.
    pid_ = -1;
    ended.out = contents(out_);
    ended.err = contents(err_);
    std::error_code ignored;
    fs::remove(out_, ignored);
    fs::remove(err_, ignored);
    return ended;
}

Ended run(const std::vector<std::string>& arguments, const fs::path& folder) {
    return Program(arguments, folder).wait();
}

}  // namespace toolstest
