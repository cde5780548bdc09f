// A path resolved as the kernel resolves it: ".." after a link leads to the
// link target's parent, never back to the folder that holds the link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/ResolvedPath.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* given;     // relative to the folder "work"
    const char* expected;  // relative to the test's folder; as given (absolute) when empty
};

class ResolvedPath : public testing::TestWithParam<Case> {};

// work/link is a link to real/sub.
TEST_P(ResolvedPath, FollowsTheFileSystemNotTheText) {
    testsupport::TempFolder folder;
    const fs::path root = fs::canonical(folder.path());
    fs::create_directories(root / "real" / "sub");
    fs::create_directory(root / "work");
    fs::create_directory_symlink("../real/sub", root / "work" / "link");
    const fs::path current = fs::current_path();
    fs::current_path(root / "work");
    std::error_code error;
    const fs::path resolved = files::resolvedPath(GetParam().given, error);
    fs::current_path(current);
    EXPECT_FALSE(error);
    const std::string expected = GetParam().expected;
    EXPECT_EQ(resolved, expected.empty() ? root / "work" / GetParam().given : root / expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ResolvedPath,
    testing::Values(Case{"link/../Address.mdb", "real/Address.mdb"},
                    Case{"link/./x/../Address.mdb", ""},  // "x" is missing: the kernel refuses
                    Case{"link/Address.mdb", "real/sub/Address.mdb"}, Case{"link/..", "real"},
                    Case{"./Address.mdb", "work/Address.mdb"},
                    Case{"../work/link/../../Address.mdb", "Address.mdb"}));

}  // namespace
