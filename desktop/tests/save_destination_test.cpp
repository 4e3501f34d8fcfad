// Which save destinations are refused for lying in the outreach log's folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bridge/save_destination.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary tree, in which the data folder can be reached by its plain
// path, through a symlink and, in one test, through a bind mount. SetUp builds the tree, the tests
// ask saveDestinationProblem about paths in it, and TearDown deletes it. The log is only named,
// never created, so the answers hold for a log file that does not exist yet.
class SaveDestinationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string
    // and root is taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "tavrin-destination-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const char* made : {"data/localstorage", "data2", "elsewhere", "mirror"}) fs::create_directories(root / made);
    fs::create_directory_symlink(root / "data", root / "link");
    log = root / "data" / "outreach-log.sqlite";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  fs::path log;
};

TEST_F(SaveDestinationTest, RefusesTheLogsFolderHoweverItIsReached) {
  // "data2" shares its leading text with "data", so a plain string prefix test would refuse it
  // wrongly. The "not-yet" folders do not exist, so the answer cannot depend on the parent folder
  // being there.
  const std::pair<fs::path, bool> cases[] = {
      {root / "data" / "queue.csv", true},
      {root / "data" / "outreach-log.sqlite", true},
      {root / "data" / "outreach-log.sqlite-wal", true},
      {root / "data" / "localstorage" / "queue.csv", true},
      {root / "data" / "not-yet" / "queue.csv", true},
      {root / "link" / "queue.csv", true},
      {root / "elsewhere" / ".." / "data" / "queue.csv", true},
      {root / "data" / "." / "queue.csv", true},
      {root / "queue.csv", false},
      {root / "data2" / "queue.csv", false},
      {root / "elsewhere" / "queue.csv", false},
      {root / "link" / ".." / "queue.csv", false},
      {root / "not-yet" / "queue.csv", false},
  };
  for (const auto& [destination, refused] : cases) {
    const auto problem = saveDestinationProblem(destination, log);
    EXPECT_EQ(problem.has_value(), refused) << destination;
    if (problem) {
      EXPECT_EQ(*problem, "Choose a folder outside Tavrin Health's data folder; the outreach log lives there.");
    }
  }
}

// The data folder mounted a second time elsewhere is still the data folder.
TEST_F(SaveDestinationTest, RefusesAnotherMountOfTheLogsFolder) {
  const fs::path mirror = root / "mirror";
  // The mounts are made in a child process, so the test runner's own view of the file system stays
  // as it was.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Marking every mount private comes before the bind mount, which could otherwise propagate out
    // of the new namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount((root / "data").c_str(), mirror.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      // _Exit ends the child without running destructors or exit handlers, so it never goes on
      // into the test runner or TearDown. Status 2 means the setup failed, 1 a destination
      // accepted, 0 both refused.
      std::_Exit(2);
    }
    const bool refused = saveDestinationProblem(mirror / "queue.csv", log).has_value() &&
                         saveDestinationProblem(mirror / "localstorage" / "queue.csv", log).has_value();
    std::_Exit(refused ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tavrin::desktop
