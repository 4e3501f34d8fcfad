#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/registry/limits.h"

namespace tavrin::desktop {

// The command that saves the work queue as a CSV file where the user chooses.
inline constexpr std::string_view exportSaveCsvCommand = "export_save_csv";

// The largest file name a folder entry can take, and the most bytes one export writes.
inline constexpr std::size_t largestSuggestedName = limits::fileNameBytes;
inline constexpr std::size_t largestExport = limits::exportFileBytes;

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool isUtf8(std::string_view bytes);

// Why `name` cannot be offered as the file name in the save dialog, or
// nothing when it can: a plain name (no '/', NUL or control character, not
// "." or ".."), ending in ".csv", at most 255 bytes of UTF-8.
std::optional<std::string> suggestedNameProblem(std::string_view name);

// Why `contents` cannot be written, or nothing: UTF-8 text of at most 64 MiB.
std::optional<std::string> contentsProblem(std::string_view contents);

// How the bytes are kept until they are complete: in an unnamed file
// (O_TMPFILE), given a name only once written, where the file system has
// them; otherwise, and when asked, in a named one from the start.
enum class TemporaryFile { unnamedWhenPossible, named };

// Replaces the file at `path` whole with `bytes`, or creates it: the bytes go
// to a temporary file in the same folder, are flushed to the disk and the
// temporary file is renamed over `path`, so a reader sees the old file or the
// new one, never a part. A file that existed keeps its permission bits; a new
// one is readable and writable by its owner alone (0600), since it lists patients. On failure the temporary file is
// removed and the answer is "could not write PATH: REASON". Each call first
// removes the temporary files (".tavrin-export-" and six letters or digits)
// of this user that earlier writes left in the folder, killed before their
// rename, once untouched for a minute.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes,
                                               TemporaryFile temporary = TemporaryFile::unnamedWhenPossible);

}  // namespace tavrin::desktop
