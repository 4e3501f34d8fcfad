// The panel library: an owner-only folder of panel stores named by id, listed
// in import order, renamed and removed by id, and tidied of unfinished imports.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <utime.h>

#include "panel_fixture.h"
#include "panels/panel_id.h"
#include "panels/panel_library.h"
#include "panels/panel_name.h"
#include "tavrin/import/panel_import.h"

namespace tavrin::desktop {
namespace {

using namespace panel_testing;

// The panel imported first has the id that sorts last, so a list ordered by id or by file name
// would fail the order checks.
constexpr const char* firstId = "ffffffffffffff01";
constexpr const char* secondId = "0000000000000002";

// The library's folder lies inside data, so data has to be declared first. SetUp calls prepare
// because importPanel writes its store straight into that folder and needs it to exist.
class PanelLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeText(data / "export.ndjson", exportNdjson(3, 2));
    ASSERT_EQ(library.prepare(), "");
  }
  // A panel put in the library as an import would, named by the export.
  void importPanel(const std::string& id, int patients) {
    // The same file is rewritten for each import, so panels share the name export.ndjson and are
    // told apart by their patients: n patients give n * 3 resources.
    writeText(data / "export.ndjson", exportNdjson(patients, 2));
    // The importer is called directly with the store's final path, without an import job, so the
    // panel is complete once this returns and no waiting is needed.
    const importer::ImportOutcome outcome =
        importer::importExport(library.storePath(id).string(), {(data / "export.ndjson").string()});
    ASSERT_TRUE(outcome.imported) << outcome.error;
  }
  // The ids keep the order of the listing and are not sorted here, since that order is what the
  // tests compare.
  std::vector<std::string> listedIds() {
    std::vector<std::string> ids;
    for (const PanelEntry& e : library.list().panels) ids.push_back(e.id);
    return ids;
  }
  DataFolder data;
  PanelLibrary library{data / "panels"};
};

TEST(PanelIdTest, IdsAreSixteenLowercaseHexDigitsFromTheRandomSource) {
  // The path "../../etc/passwd" is exactly 16 characters long, as are the texts ending in "/" and
  // "g", so a check of the length alone would let them through.
  const std::pair<const char*, bool> cases[] = {
      {"0123456789abcdef", true},  {"0123456789ABCDEF", false},
      {"0123456789abcde", false},  {"0123456789abcdef0", false},
      {"../../etc/passwd", false}, {"0123456789abcde/", false},
      {"0123456789abcdeg", false}, {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(isPanelId(text), expected) << text;
  // A draw can come back empty, so both are checked before they are read. Two equal draws out of
  // 16 hexadecimal digits are too unlikely to disturb the test.
  const std::optional<std::string> a = drawPanelId(), b = drawPanelId();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(isPanelId(*a)) << *a;
  EXPECT_NE(*a, *b);
}

TEST(PanelNameTest, NamesAreOneToTwoHundredCodePointsWithoutControls) {
  const std::string longest(200, 'x');
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";  // 400 bytes, 200 code points
  // The limit counts code points, not bytes: 200 accented letters take 400 bytes and pass, while
  // one more makes 201 and fails. The text with a nul is given its length of 5, or it would end at
  // the nul and pass as "nul". The bytes c2 85 are the single control character U+0085, which a
  // check of single bytes below 0x20 would miss.
  const std::pair<std::string, const char*> cases[] = {
      {"Clinic North", nullptr},
      {longest, nullptr},
      {accented, nullptr},
      {"Ärztehaus · Süd", nullptr},
      {"", "the name is empty"},
      {longest + "x", "the name is longer than 200 characters"},
      {accented + "é", "the name is longer than 200 characters"},
      {"tab\there", "the name must not hold control characters"},
      {"line\nfeed", "the name must not hold control characters"},
      {std::string("nul\0x", 5), "the name must not hold control characters"},
      {"del\x7f", "the name must not hold control characters"},
      {"next\xc2\x85line", "the name must not hold control characters"},
      {"bad \xff byte", "the name is not UTF-8 text"},
      {"\xed\xa0\x80", "the name is not UTF-8 text"},  // a surrogate
  };
  for (const auto& [name, problem] : cases) {
    const std::optional<std::string> found = panelNameProblem(name);
    // A null problem in the table means the name is accepted; it and an empty result both become
    // "" here so that they compare equal.
    EXPECT_EQ(found.value_or(""), problem ? problem : "") << name;
  }
}

TEST_F(PanelLibraryTest, PreparesAnOwnerOnlyFolderAndRemovesUnfinishedImports) {
  EXPECT_EQ(modeOf(library.folder()), 0700u);

  // Left by imports that were killed: removed. Held by an import still
  // running (its lock), or not an import's: kept.
  const fs::path folder = library.folder();
  // The journal of bb has no .importing file beside it and must go all the same. The name with
  // capitals and the one starting with "notes" do not begin with a panel id, so they are not taken
  // for imports.
  for (const char* name :
       {"00000000000000aa.importing", "00000000000000aa.importing-wal", "00000000000000aa.importing-shm",
        "00000000000000bb.importing-journal", "00000000000000cc.importing", "00000000000000cc.importing-wal",
        "notes.importing", "00000000000000AA.importing", "00000000000000dd.tvpa"})
    writeText(folder / name, "x");
  // A flock belongs to the open file, not to the process, so this lock holds off the library even
  // though both run in the same process. It must stay open until prepare has returned.
  const int held = ::open((folder / "00000000000000cc.importing").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The mode is loosened so that the second prepare has something to put right: a folder that
  // already exists must become owner-only too.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

  EXPECT_EQ(library.prepare(), "");
  ::close(held);
  EXPECT_EQ(modeOf(folder), 0700u);
  // Five of the nine files stay. The lock on the .importing file of cc also keeps its -wal, which
  // is not locked itself. Capitals sort before small letters, so AA comes before cc.
  EXPECT_EQ(namesIn(folder),
            (std::vector<std::string>{"00000000000000AA.importing", "00000000000000cc.importing",
                                      "00000000000000cc.importing-wal", "00000000000000dd.tvpa", "notes.importing"}));
  // A running import's file is no panel.
  EXPECT_EQ(listedIds(), std::vector<std::string>{"00000000000000dd"});

  writeText(data / "file", "");
  PanelLibrary notAFolder(data / "file");
  EXPECT_EQ(notAFolder.prepare(), "the panels folder is not a folder");
  // Only the last folder of the path is created; a missing parent is reported as an error.
  PanelLibrary noParent(data / "missing" / "panels");
  EXPECT_TRUE(noParent.prepare().starts_with("the panels folder cannot be created: ")) << noParent.prepare();
}

TEST_F(PanelLibraryTest, ListsPanelsInImportOrderWithTheirInformation) {
  EXPECT_TRUE(library.list().panels.empty());
  importPanel(firstId, 3);
  importPanel(secondId, 5);
  // Not panels: another file, an id in capitals, an unfinished import.
  for (const char* name : {"readme.txt", "FFFFFFFFFFFFFF03.tvpa", "00000000000000ee.importing"})
    writeText(library.folder() / name, "x");
  writeText(library.folder() / "00000000000000ff.tvpa", "shopping list\n");

  // The references taken below point into this copy of the listing, so they stay valid while the
  // library is listed again.
  const PanelLibrary::Listing listing = library.list();
  ASSERT_EQ(listing.error, "");
  ASSERT_EQ(listing.panels.size(), 3u);
  // The first import first although its id sorts last; the unreadable store last.
  EXPECT_EQ(listedIds(), (std::vector<std::string>{firstId, secondId, "00000000000000ff"}));
  const PanelEntry& first = listing.panels[0];
  ASSERT_TRUE(first.info);
  EXPECT_EQ(first.info->name, "export.ndjson");
  EXPECT_EQ(first.info->patients, 3u);
  EXPECT_EQ(first.info->resources, 9u);
  EXPECT_EQ(first.info->firstDay, "2024-03-10");
  EXPECT_EQ(first.info->lastDay, "2024-03-11");
  EXPECT_EQ(listing.panels[1].info->patients, 5u);
  const PanelEntry& unreadable = listing.panels[2];
  // A store that cannot be read is still listed, without info and with an error, so one bad file
  // does not hide the other panels.
  EXPECT_FALSE(unreadable.info);
  // The message names the store's file, not the folders above it.
  EXPECT_EQ(unreadable.error, "00000000000000ff.tvpa: the file is not a panel store");

  // Renaming the first panel touches its file; it stays first.
  ASSERT_TRUE(library.rename(firstId, "Renamed").panel);
  EXPECT_EQ(listedIds(), (std::vector<std::string>{firstId, secondId, "00000000000000ff"}));
}

TEST_F(PanelLibraryTest, RenamesByIdWithACheckedName) {
  importPanel(firstId, 3);
  const PanelLibrary::Renamed renamed = library.rename(firstId, "Clinic North · 2026");
  ASSERT_TRUE(renamed.panel) << renamed.error;
  EXPECT_EQ(renamed.panel->id, firstId);
  EXPECT_EQ(renamed.panel->info->name, "Clinic North · 2026");
  EXPECT_EQ(renamed.panel->info->patients, 3u);
  EXPECT_EQ(library.list().panels[0].info->name, "Clinic North · 2026");
  // The rename must leave the store readable by its owner only.
  EXPECT_EQ(modeOf(library.storePath(firstId)), 0600u);

  // The last case has a well-formed id that was never imported, so it gets past the check of the
  // form and fails on the missing store.
  const std::pair<std::pair<std::string, std::string>, std::string> refused[] = {
      {{firstId, ""}, "the name is empty"},
      {{firstId, "a\tb"}, "the name must not hold control characters"},
      {{"FFFFFFFFFFFFFF01", "New"}, "a panel id is 16 lowercase hexadecimal digits"},
      {{"../../../tmp/x", "New"}, "a panel id is 16 lowercase hexadecimal digits"},
      {{secondId, "New"}, "there is no panel 0000000000000002"},
  };
  for (const auto& [call, error] : refused) {
    const PanelLibrary::Renamed r = library.rename(call.first, call.second);
    EXPECT_FALSE(r.panel);
    EXPECT_EQ(r.error, error);
  }
  EXPECT_EQ(library.list().panels[0].info->name, "Clinic North · 2026");
}

TEST_F(PanelLibraryTest, RemovesAStoreWithItsOwnOutreachLog) {
  importPanel(firstId, 3);
  importPanel(secondId, 2);
  const fs::path folder = library.folder();
  // Beside the store lie its outreach log, that log's -wal and the store's own -wal, all named by
  // the first panel's id. Removing the panel has to take all of them.
  writeText(library.outreachLogPath(firstId), "log");
  writeText(folder / (std::string(firstId) + ".outreach.sqlite-wal"), "log");
  writeText(folder / (std::string(firstId) + ".tvpa-wal"), "");

  // The first path leads back to the existing store of firstId, so the refusal must come from the
  // form of the id, not from a missing file.
  const std::pair<std::string, std::string> refused[] = {
      {"../panels/" + std::string(firstId), "a panel id is 16 lowercase hexadecimal digits"},
      {"00000000000000ab", "there is no panel 00000000000000ab"},
  };
  for (const auto& [id, error] : refused) {
    const PanelLibrary::Removed r = library.remove(id);
    EXPECT_FALSE(r.removed);
    EXPECT_EQ(r.error, error);
  }

  const PanelLibrary::Removed withLog = library.remove(firstId);
  EXPECT_TRUE(withLog.removed) << withLog.error;
  EXPECT_TRUE(withLog.outreachLog);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{std::string(secondId) + ".tvpa"});
  const PanelLibrary::Removed withoutLog = library.remove(secondId);
  EXPECT_TRUE(withoutLog.removed);
  // The flag tells whether a log went with the panel; without one the removal succeeds just the
  // same.
  EXPECT_FALSE(withoutLog.outreachLog);
  EXPECT_TRUE(namesIn(folder).empty());
  EXPECT_EQ(library.remove(secondId).error, "there is no panel 0000000000000002");
}

// A removal killed after its first step (the store renamed out of the
// library) leaves the panel's outreach log, its notes and the store's
// companions; the next start deletes them and nothing of another panel.
TEST_F(PanelLibraryTest, ARemovalCutShortIsFinishedByTheNextStart) {
  importPanel(firstId, 3);
  importPanel(secondId, 2);
  const fs::path folder = library.folder();
  const std::string first = firstId, second = secondId;
  // This rename puts the folder in the state a removal leaves when it stops after its first step.
  // With the .tvpa name gone, the panel is no longer listed, though its other files remain.
  fs::rename(library.storePath(firstId), folder / (first + ".removing"));
  for (const std::string& name :
       {first + ".outreach.sqlite", first + ".outreach.sqlite-wal", first + ".outreach.sqlite-shm", first + ".tvpa-wal",
        first + ".tvpa-shm", second + ".outreach.sqlite"})
    writeText(folder / name, "log");
  EXPECT_EQ(listedIds(), std::vector<std::string>{second});

  EXPECT_EQ(library.prepare(), "");
  // Only the start of the name is compared, because listing the second panel may have left
  // SQLite's companion files beside its store.
  for (const std::string& name : namesIn(folder)) EXPECT_TRUE(name.starts_with(second)) << name;
  // The loop above would not notice a file that is gone, so the second panel's log is looked for
  // by name.
  EXPECT_TRUE(fs::exists(folder / (second + ".outreach.sqlite")));
  EXPECT_EQ(listedIds(), std::vector<std::string>{second});
}

}  // namespace
}  // namespace tavrin::desktop
