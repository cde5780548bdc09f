/*
 * Argument helpers shared by the subcommands. checkCount enforces how many operands a command
 * takes, in that command's own wording. optionValue reads one option at index i, in either its
 * joined or its separate form.
 */
#include "cli/Command.h"

#include "files/Message.h"

namespace cli {

void checkCount(const Arguments& given, const Operands& operands) {
    if (given.size() < operands.least) throw UsageError(std::string(operands.missing));
    if (given.size() > operands.most) {
        throw UsageError(std::string(operands.tooMany) + " " +
                         files::inQuotes(given[operands.most]) + " is one too many");
    }
}

std::optional<std::string_view> optionValue(std::string_view name, const Arguments& arguments,
                                            std::size_t& i) {
    const std::string_view argument = arguments[i];
    // The "=" must follow the name directly, so "--formatx=csv" is not taken for "--format".
    if (argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    if (argument != name) return std::nullopt;
    if (i + 1 >= arguments.size()) throw UsageError(std::string(name) + " needs a value");
    return arguments[++i];
}

}  // namespace cli
