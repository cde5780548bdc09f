// Loaded with LD_PRELOAD into a program under test: link() becomes a slow,
// uninterruptible operation, as on a slow network file system, so that a
// test can send a signal while a file gets its new name. The first call
// makes the file named by SLOW_LINK_MARK, for the test to know the moment.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

extern "C" int link(const char* from, const char* to) {
    using Link = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    if (const char* mark = std::getenv("SLOW_LINK_MARK")) {
        const int made = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (made >= 0) ::close(made);
    }
    const timespec pause{1, 500'000'000};
    ::nanosleep(&pause, nullptr);
    const int result = real(from, to);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return result;
}
