#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace commandtest {

struct Ran {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs corvello-db with `arguments` in `folder` as a real process, without a
// shell, and collects what it wrote.
Ran corvelloDb(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// A card as an independent reader saw it: the UID, then the eight fields.
using ReadCard = std::vector<std::string>;

// Reads an export with Python (vobject for "vcard", csv for "csv"); fails
// the test when Python rejects the file.
std::vector<ReadCard> readWithPython(const std::string& kind, const std::filesystem::path& file);

// Writes a small vCard 3.0 file with vobject.
void writeWithVobject(const std::filesystem::path& file);

std::string fileText(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace commandtest
