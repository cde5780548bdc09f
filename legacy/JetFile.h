#pragma once

#include <filesystem>

namespace legacy {

// True when the file begins with the header of a Jet database, the format of
// address books kept with Microsoft Access ("Standard Jet DB"; the later ACE
// engine writes "Standard ACE DB"). Reads the first bytes only, never
// waiting; false when the file cannot be read or is not a regular file (a
// folder, a named pipe, a device).
bool isJetFile(const std::filesystem::path& file);

}  // namespace legacy
