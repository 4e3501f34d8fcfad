#pragma once
// The panel store's tables, the number that marks a file as a panel store
// (application_id) and the schema version (user_version).
#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "tavrin/registry/limits.h"

namespace tavrin::importer {

inline constexpr int panelStoreApplicationId = 0x54565041;  // "TVPA"
inline constexpr int panelStoreVersion = 2;

// A panel's name is what the window lists and every export heads: a name
// longer than this (a file name is at most 255 bytes, a name typed in the
// window at most 200 characters) is no name a panel was given, so a store
// holding one is damaged.
inline constexpr std::size_t maxPanelNameBytes = limits::storedPanelNameBytes;

// The bits of fact.flags.
inline constexpr int factHasValue = 1;
inline constexpr int factWhenIsDateTime = 2;
inline constexpr int factAbatementIsDateTime = 4;

// Creates the tables of the current version and stamps the file; run inside
// the import's transaction, so a failed first import leaves no tables.
int createSchema(sqlite3* db);
// Replaces an older version's tables with this version's, inside the
// import's transaction: an import into an older store lands whole or leaves
// it as it was.
int replaceSchema(sqlite3* db);

// Why a name cannot be a panel's name; nothing when it can.
std::optional<std::string> panelNameProblem(std::string_view name);

// What a file holds, read without writing anything.
enum class StoreKind {
  empty,    // no tables and no marks: a new file
  current,  // a panel store of this version
  older,    // a panel store of version 1: read, and replaced whole by an import
  newer,    // a panel store written by a newer version
  foreign,  // another program's database
  damaged,  // marked a panel store of this version, but its schema or panel is not one
};
struct StoreCheck {
  std::optional<StoreKind> kind;  // empty when the file could not be read
  int code = SQLITE_OK;           // the failure when it could not
  int version = 0;
};
StoreCheck checkStore(sqlite3* db);

// Why a file that is not a panel store of this version is refused.
std::string refusal(const StoreCheck& check);

}  // namespace tavrin::importer
