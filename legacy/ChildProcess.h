#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace legacy {

// What a child process wrote and how it ended.
struct ChildOutcome {
    enum class End { Exited, Killed, TimedOut };
    End end = End::Exited;
    // The exit status when it exited, the signal when it was killed.
    int status = 0;
    std::string output;
};

// Runs `work` in a forked child process and collects everything it writes to
// the descriptor it is given, until it ends. A child that has not ended after
// `limit` is killed; a child also dies with its parent. Its standard output
// and error go to /dev/null, so that no library chatter reaches the user.
// Throws std::system_error when the child cannot be started.
ChildOutcome runInChild(const std::function<void(int output)>& work,
                        std::chrono::milliseconds limit);

}  // namespace legacy
