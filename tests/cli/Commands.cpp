/*
 * Runs the command-line tool and a Python helper as child processes for the command tests, and
 * parses the cards the helper prints. Each child goes through spawn, which sends its stdout and
 * stderr to hidden files in the working folder, waits for it, then reads and deletes those files.
 * readWithPython and writeWithVobject run the same helper script with a mode word as the first
 * argument, and both throw with the helper's stderr when it exits nonzero.
 */
#include "tests/cli/Commands.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace commandtest {
namespace {

namespace fs = std::filesystem;

// Output is read from files only after the child exits, so a child that writes a lot never blocks
// on a full pipe.
Ran spawn(const std::vector<std::string>& command, const fs::path& folder) {
    const fs::path out = folder / ".out";
    const fs::path err = folder / ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child runs inside the folder, so relative paths in its arguments resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn does not search PATH, so command[0] must be a usable path.
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot run " + command[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do: SIGKILL, 9,
    // gives 137.
    Ran ran{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), fileText(out),
            fileText(err)};
    fs::remove(out);
    fs::remove(err);
    return ran;
}

std::string unescape(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
            continue;
        }
        const char c = line[++i];
        text += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return text;
}

}  // namespace

Ran corvelloDb(const std::vector<std::string>& arguments, const fs::path& folder) {
    std::vector<std::string> command = {CORVELLO_DB};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return spawn(command, folder);
}

std::vector<ReadCard> readWithPython(const std::string& kind, const fs::path& file) {
    const Ran ran = spawn({PYTHON, READ_CARDS, kind, file.string()}, file.parent_path());
    if (ran.exitStatus != 0) throw std::runtime_error("Python cannot read it: " + ran.err);
    // A line of "-" ends the current card by starting a new one, and the final pop_back drops the
    // card begun after the last "-". The lines "a", "-", "b", "-" give [[a], [b]], and any lines
    // after the last "-" are lost.
    std::vector<ReadCard> cards(1);
    std::istringstream lines(ran.out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "-") {
            cards.emplace_back();
        } else {
            cards.back().push_back(unescape(line));
        }
    }
    cards.pop_back();
    return cards;
}

void writeWithVobject(const fs::path& file) {
    const Ran ran = spawn({PYTHON, READ_CARDS, "write", file.string()}, file.parent_path());
    if (ran.exitStatus != 0) throw std::runtime_error("vobject cannot write: " + ran.err);
}

std::string fileText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace commandtest
