#pragma once

#include <string>
#include <system_error>
#include <utility>

namespace files {

// A failed operation on a file or folder. what() is "<doing>: <reason>";
// doing() is the first part alone ("making a new file in the folder
// \"/home/ann\""), for messages that word the failure their own way.
class Failure : public std::system_error {
public:
    Failure(std::error_code code, std::string doing)
        : std::system_error(code, doing), doing_(std::move(doing)) {}

    const std::string& doing() const { return doing_; }

private:
    std::string doing_;
};

}  // namespace files
