/*
 * Turns strings and records into JSON text, moves bytes to and from files unchanged, and runs the
 * check script through the shell. runCheck builds one command line from the PYTHON3 and
 * CHECK_SCRIPT values and the arguments, each single-quoted, and collects all the script prints.
 */
#include "tests/exchange/Python.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace exchangetest {

std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json(const store::AddressRecord& fields, std::string_view uid) {
    std::string out = "{";
    // Every field can end with ", " because the uid key always follows and closes the object.
    for (std::size_t i = 0; i < store::kFieldCount; ++i)
        out += json(store::kColumnNames[i]) + ": " + json(fields.values[i]) + ", ";
    return out + "\"uid\": " + json(uid) + "}";
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

std::string shellQuoted(std::string_view argument) {
    std::string out = "'";
    // Each quote becomes '\'' (end the quoting, add an escaped quote, start it again), so it's
    // gives 'it'\''s'.
    for (const char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int runCheck(const std::vector<std::string>& arguments, std::string& output) {
    std::string command = shellQuoted(PYTHON3) + " " + shellQuoted(CHECK_SCRIPT);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    // Sends stderr into the pipe too; what is read is appended to output, which is never cleared.
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    // A script ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace exchangetest
