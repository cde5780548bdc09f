#pragma once

#include "tests/support/TempFolder.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// corvello-db run as the real program, in a folder of the test's choosing.
namespace toolstest {

struct Ended {
    // As waitpid gives it.
    int status = 0;
    std::string out;
    std::string err;
};

// A running corvello-db; its standard output and error go to files beside
// the folder it works in, never into it.
class Program {
public:
    // Starts corvello-db with `arguments` in `folder`, with every signal's
    // default action and no core dumps.
    Program(const std::vector<std::string>& arguments, const std::filesystem::path& folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for it to end; kills it after `limit`, so that a test fails
    // rather than hangs.
    Ended wait(std::chrono::milliseconds limit = std::chrono::minutes(2));

private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

// Runs corvello-db to its end.
Ended run(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

using testsupport::names;

}  // namespace toolstest
