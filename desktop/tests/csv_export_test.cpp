#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

TEST_F(AtomicWriteTest, WritesExactlyTheBytes) {
  const std::string path = (folder / "queue.csv").string();
  const std::string bytes = std::string("a,b\r\n1,2\r\n") + std::string("\0\xE2\x82\xAC", 4);
  EXPECT_EQ(writeFileAtomically(path, bytes), std::nullopt);
  EXPECT_EQ(read(path), bytes);
  EXPECT_EQ(entries(), 1u);  // no temporary file left beside it
}

TEST_F(AtomicWriteTest, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
  const fs::path path = folder / "queue.csv";
  std::ofstream(path) << std::string(10000, 'o');
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(writeFileAtomically(path.string(), "new"), std::nullopt);
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 1u);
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

}  // namespace
}  // namespace tavrin::desktop
