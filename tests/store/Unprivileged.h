#pragma once

#include <functional>
#include <string>

namespace storetest {

// Runs check in a child process. When the tests run as root, the child first
// becomes the user "nobody", so that file permissions really apply to it.
// check returns an empty text when everything held, else what went wrong;
// that text is returned here, as is an exception or an abnormal end.
std::string runUnprivileged(const std::function<std::string()>& check);

}  // namespace storetest
