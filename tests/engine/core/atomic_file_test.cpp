/*
 * Runs the atomic file writer and its cleanup against real files in a temporary folder. One test
 * plants leftovers whose names carry process numbers and checks which of them the cleanup deletes.
 * The other writes to one target repeatedly, from bytes and through a callback, and checks that
 * success replaces its content and failure leaves it as it was.
 */
#include "engine/core/atomic_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// The number of a process that has ended.
pid_t deadPid() {
    // The child leaves through _exit, so it runs none of the exit handlers it inherited from the
    // test process. The wait matters too: until the child is reaped, its number still belongs to a
    // zombie.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Gives paths relative to the folder, sorted because directory iteration has no fixed order and
// the callers compare whole lists.
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AtomicFile, StaleTemporariesOfEndedWritersGoThoseOfRunningOnesAndOtherFilesStay) {
    const vestro::testing::TempFolder tmp("atomic");
    const std::string dead = std::to_string(deadPid()), mine = std::to_string(::getpid());
    fs::create_directories(tmp.path() / "Product" / "7");
    // Both names are a dot, the file name, a process number, a counter and .tmp. The second lies
    // two folders down, so the expected count of 2 needs a recursive search.
    const std::vector<std::string> stale = {"." + std::string("AllData0catb1.txt.") + dead + ".0.tmp",
                                            "Product/7/.p7.pent." + dead + ".12.tmp"};
    // The name with the long row of nines has the right shape, but its number does not fit in 64
    // bits, so it has to stay.
    const std::vector<std::string> kept = {
        ".loved1.txt." + mine + ".3.tmp", // this process may be writing it right now
        ".loved1.txt.1.4.tmp",            // process 1 is running
        ".x." + dead + ".tmp",            // not the temporaries' form
        "note." + dead + ".1.tmp",        // no leading dot
        ".big.99999999999999999999999.1.tmp",
        "AllData0catb1.txt",
    };
    for (const auto& name : stale)
        std::ofstream(tmp.path() / name) << "half";
    for (const auto& name : kept)
        std::ofstream(tmp.path() / name) << "keep";
    EXPECT_EQ(removeStaleTemporaries(tmp.path().string()), 2);
    auto expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(tmp.path()), expected);
    // A folder that does not exist gives 0 instead of an error.
    EXPECT_EQ(removeStaleTemporaries((tmp.path() / "missing").string()), 0);
}

TEST(AtomicFile, WritesReplaceWholeAndFailuresLeaveNoTemporary) {
    const vestro::testing::TempFolder tmp("atomic");
    const std::string target = (tmp.path() / "list.txt").string();
    const std::string text = "new content";
    EXPECT_EQ(writeFileAtomically(target, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              "");
    const auto read = [&] {
        std::ifstream in(target);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(), "new content");

    // Content another library writes by name goes the same way; a failed or empty fill changes nothing.
    EXPECT_EQ(writeFileAtomically(target,
                                  [](const std::string& temp) {
                                      EXPECT_TRUE(isAtomicTemporaryName(fs::path(temp).filename().string()));
                                      // The stream is a temporary object, so it is flushed and
                                      // closed at the end of this statement, before the callback
                                      // reports success with an empty string.
                                      std::ofstream(temp) << "filled";
                                      return std::string();
                                  }),
              "");
    EXPECT_EQ(read(), "filled");
    // A non-empty return value is the callback's error; it must come back inside the writer's own
    // message, and the half-written temporary must not reach the target.
    const std::string refused = writeFileAtomically(target, [](const std::string& temp) {
        std::ofstream(temp) << "half";
        return std::string("the check failed");
    });
    EXPECT_NE(refused.find("the check failed"), std::string::npos) << refused;
    // A callback that reports success without creating the file is still a failure.
    EXPECT_NE(writeFileAtomically(target, [](const std::string&) { return std::string(); })
                  .find("nothing was written"),
              std::string::npos);
    EXPECT_NE(writeFileAtomically((tmp.path() / "no" / "x").string(), std::span<const std::uint8_t>())
                  .find("does not exist"),
              std::string::npos);
    EXPECT_EQ(read(), "filled");
    // Checked last, so it covers the two successful writes and the three failed ones together.
    EXPECT_EQ(filesBelow(tmp.path()), std::vector<std::string>{"list.txt"});
}

} // namespace
