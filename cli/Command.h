#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// A command line that cannot be run; what() says what is wrong with it,
// without a full stop: "import needs the file to read".
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Arguments = std::vector<std::string_view>;

// One subcommand of corvello-db. Its help is made of the texts below; run()
// parses the arguments that follow the command's name (--help is answered
// before), does the work through the book library and reports it. It returns
// the exit status, or throws UsageError for a command line it cannot run.
struct Command {
    std::string_view name;
    // The command line, e.g. "import SOURCE [BOOK]".
    std::string_view synopsis;
    // What it does: lines indented as the help's list of commands shows them.
    std::string_view description;
    // Its options, one or more lines as the help's list of options shows
    // them; empty when it has none.
    std::string_view options;
    int (*run)(const Arguments& arguments);
};

// How many operands (arguments that are not options) a command takes, and
// how it words too few and too many.
struct Operands {
    std::size_t least;
    std::size_t most;
    // Said when fewer than `least` are given.
    std::string_view missing;
    // Said, before the first operand too many, when more than `most` are
    // given: "import takes the file to read and at most one address book;".
    std::string_view tooMany;
};

// Throws UsageError when `given` holds fewer or more operands than `operands`
// allows.
void checkCount(const Arguments& given, const Operands& operands);

// The value of an option given as "--name VALUE" or "--name=VALUE", advancing
// `i` past a separate value; empty when arguments[i] is not that option.
// Throws UsageError when the value is missing.
std::optional<std::string_view> optionValue(std::string_view name, const Arguments& arguments,
                                            std::size_t& i);

}  // namespace cli
