#pragma once
// The log's tables by schema version: how each version is reached from the
// one before, and the columns a file of a version must have.
#include <sqlite3.h>

#include <optional>
#include <string_view>

#include "tavrin/outreach/panel_key.h"

namespace tavrin::outreach {

// Whether the file's tables are those of the given schema version (1 and up):
// each table of the version present with exactly its columns in order. Sets
// `code` when the schema cannot be read.
bool hasSchemaOf(sqlite3* db, int version, int& code);

// Takes the file from `from` to the current version in one transaction, with
// foreign keys off; returns SQLITE_OK or the code of the failed step, and
// then the file keeps its old version. `owner` is the panel whose own log the file is
// (its older entries were stored as seed 0); none for the synthetic panels'
// log, whose older entries keep their seeds' panels.
int migrate(sqlite3* db, int from, const std::optional<PanelKey>& owner);

}  // namespace tavrin::outreach
