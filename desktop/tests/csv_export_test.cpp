#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "bridge/csv_export.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;

TEST(CsvExportTest, ChecksTheSuggestedName) {
  struct Case {
    std::string name;
    std::optional<std::string> problem;
  };
  const std::string plain = "suggestedName must be a plain file name without '/' or control characters";
  const Case cases[] = {
      {"work-queue.csv", std::nullopt},
      {"Überfällig 2026.csv", std::nullopt},
      {".csv", std::nullopt},
      {std::string(251, 'a') + ".csv", std::nullopt},
      {std::string(252, 'a') + ".csv", "suggestedName must be at most 255 bytes"},
      {"", "suggestedName must be a file name"},
      {".", "suggestedName must be a file name"},
      {"..", "suggestedName must be a file name"},
      {"../x.csv", plain},
      {"a/b.csv", plain},
      {std::string("a\0b.csv", 7), plain},
      {"a\nb.csv", plain},
      {"a\x7F.csv", plain},
      {"a\xC2\x85.csv", plain},  // U+0085, a C1 control
      {"a\xC2\xA0.csv", std::nullopt},
      {"a\xFF.csv", "suggestedName must be valid UTF-8"},
      {"queue.txt", "suggestedName must end in .csv"},
      {"queue.CSV", "suggestedName must end in .csv"},
      {"queue.csv ", "suggestedName must end in .csv"},
  };
  for (const Case& c : cases) EXPECT_EQ(suggestedNameProblem(c.name), c.problem) << c.name;
}

TEST(CsvExportTest, ChecksTheContents) {
  EXPECT_EQ(contentsProblem("a,b\r\n1,2\r\n"), std::nullopt);
  EXPECT_EQ(contentsProblem(""), std::nullopt);
  EXPECT_EQ(contentsProblem(std::string(largestExport, 'x')), std::nullopt);
  EXPECT_EQ(contentsProblem(std::string(largestExport + 1, 'x')), "contents must be at most 64 MiB");
  const char* illFormed[] = {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"};
  for (const char* bytes : illFormed) EXPECT_EQ(contentsProblem(bytes), "contents must be valid UTF-8") << bytes;
  EXPECT_TRUE(isUtf8("\xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF"));
}

class AtomicWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrin-write-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }
  fs::path folder;
};

// Both ways of keeping the bytes until they are complete: an unnamed file
// where the file system has them, and the named file it falls back to.
constexpr TemporaryFile temporaryFiles[] = {TemporaryFile::unnamedWhenPossible, TemporaryFile::named};

TEST_F(AtomicWriteTest, WritesExactlyTheBytes) {
  for (const TemporaryFile temporary : temporaryFiles) {
    const std::string path = (folder / "queue.csv").string();
    const std::string bytes = std::string("a,b\r\n1,2\r\n") + std::string("\0\xE2\x82\xAC", 4);
    EXPECT_EQ(writeFileAtomically(path, bytes, temporary), std::nullopt);
    EXPECT_EQ(read(path), bytes);
    EXPECT_EQ(entries(), 1u);  // no temporary file left beside it
    // It lists patients: the owner alone may read it, whatever the umask.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(path);
  }
}

// An export lists patients: the file that replaces one others could read is
// the owner's alone all the same.
TEST_F(AtomicWriteTest, ReplacesAnExistingFileWholeAndOwnerOnly) {
  for (const TemporaryFile temporary : temporaryFiles) {
    const fs::path path = folder / "queue.csv";
    std::ofstream(path) << std::string(10000, 'o');
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(writeFileAtomically(path.string(), "new", temporary), std::nullopt);
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(), 1u);
    fs::remove(path);
  }
}

// Runs `write` in a child process without the superuser's rights, whom
// permission bits do not bind, when the tests run as the superuser.
std::optional<std::string> writeUnprivileged(const std::string& path, std::string_view bytes) {
  if (::geteuid() != 0) return writeFileAtomically(path, bytes);
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
    const std::optional<std::string> answer = writeFileAtomically(path, bytes);
    const std::string text = answer ? "!" + *answer : "";
    std::_Exit(::write(channel[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 3);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  if (text.empty()) return std::nullopt;
  return text.substr(1);
}

TEST_F(AtomicWriteTest, AFolderItCannotWriteToGetsNothing) {
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
  const std::string path = (folder / "queue.csv").string();
  EXPECT_EQ(writeUnprivileged(path, "a,b\r\n"), "could not write " + path + ": Permission denied");
  EXPECT_EQ(entries(), 0u);
}

TEST_F(AtomicWriteTest, AFailedRenameRemovesTheTemporaryFile) {
  // A folder stands at the chosen path: the temporary file is made beside
  // it, but cannot take its place.
  const fs::path taken = folder / "taken.csv";
  fs::create_directory(taken);
  EXPECT_EQ(writeFileAtomically(taken.string(), "x"), "could not write " + taken.string() + ": Is a directory");
  EXPECT_EQ(entries(), 1u);
}

// A writer killed at any moment leaves no part of the file behind: the
// target is whole or absent, and so is any temporary file beside it.
TEST_F(AtomicWriteTest, AWriterKilledHalfWayLeavesNoPartialFile) {
  const std::string bytes(std::size_t(32) << 20, 'x');
  const std::string path = (folder / "queue.csv").string();
  std::mt19937 random(20261215);
  for (int i = 0; i < 12; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) std::_Exit(writeFileAtomically(path, bytes) ? 1 : 0);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 30'000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(fs::file_size(entry.path()), bytes.size()) << entry.path().filename() << " holds part of the export";
}

// Each export clears away the temporary files that earlier ones of this user
// left behind, once nobody can be writing them, and nothing else.
TEST_F(AtomicWriteTest, ClearsAwayTemporaryFilesLeftBehind) {
  enum class Kind { file, folder, link };
  struct Planted {
    const char* name;
    Kind kind;
    bool old;       // last written two minutes ago
    bool ofOthers;  // owned by another user
    bool cleared;
  };
  const Planted planted[] = {
      {".tavrin-export-Ab3xZ9", Kind::file, true, false, true},
      {".tavrin-export-fresh1", Kind::file, false, false, false},
      {".tavrin-export-other1", Kind::file, true, true, false},
      {".tavrin-export-folder", Kind::folder, true, false, false},
      {".tavrin-export-alink1", Kind::link, true, false, false},
      {".tavrin-export-longer1", Kind::file, true, false, false},
      {".tavrin-export-short", Kind::file, true, false, false},
      {"tavrin-export-Ab3xZ9", Kind::file, true, false, false},
      {"notes.csv", Kind::file, true, false, false},
  };
  const bool superuser = ::geteuid() == 0;
  for (const TemporaryFile temporary : temporaryFiles) {
    for (const Planted& p : planted) {
      const fs::path at = folder / p.name;
      if (p.kind == Kind::file) std::ofstream(at) << "part of an export";
      if (p.kind == Kind::folder) fs::create_directory(at);
      if (p.kind == Kind::link) fs::create_symlink(folder / "notes.csv", at);
      if (p.ofOthers && superuser) {
        ASSERT_EQ(::lchown(at.c_str(), 65534, 65534), 0);
      }
      if (p.old) {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 120;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
      }
    }
    ASSERT_EQ(writeFileAtomically((folder / "queue.csv").string(), "a,b\r\n", temporary), std::nullopt);
    for (const Planted& p : planted) {
      if (p.ofOthers && !superuser) continue;
      EXPECT_EQ(!fs::exists(fs::symlink_status(folder / p.name)), p.cleared) << p.name;
    }
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  }
}

}  // namespace
}  // namespace tavrin::desktop
