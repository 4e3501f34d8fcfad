#pragma once
// Every size limit of the system in one place, each with its reason. Code
// that enforces one names it from here; a limit changed here changes it
// everywhere it is checked.
#include <cstddef>
#include <cstdint>

#include "tavrin/registry/outreach_kinds.h"

namespace tavrin::limits {

// --- Outside input: a clinic's export -------------------------------------

// A JSON document (a Bundle, nested ones too) is parsed whole; larger ones
// are refused rather than risking the machine's memory. Exports split into
// NDJSON files stream and have no such limit.
inline constexpr std::uint64_t exportDocumentBytes = std::uint64_t(512) << 20;
// NDJSON is read in chunks of this size, so memory does not grow with the file.
inline constexpr std::size_t ndjsonChunkBytes = std::size_t(16) << 20;
// One NDJSON line (one resource): larger than any real resource, small enough
// to hold with the chunk.
inline constexpr std::size_t ndjsonLineBytes = std::size_t(64) << 20;
// A FHIR id is at most 64 characters (the FHIR id datatype).
inline constexpr std::size_t fhirIdLength = 64;
// A row id of an imported panel: a patient's FHIR id and its site ("-CERVICAL").
inline constexpr std::size_t rowIdLength = fhirIdLength + 9;

// --- Panels -----------------------------------------------------------------

// A panel's name as typed in the window, in code points: a line of a list.
inline constexpr std::size_t panelNameCodePoints = 200;
// A panel name read from a store, in bytes: beyond any name a panel was given
// (a file name is at most 255 bytes, a typed name 200 characters), so a store
// holding a longer one is damaged.
inline constexpr std::size_t storedPanelNameBytes = 1024;
// The rows of a page of the queue when none is asked for: many screens' worth.
inline constexpr std::size_t queuePageRows = 200;
// The most rows or patients one answer of the host hands the page; more
// would only slow the window.
inline constexpr std::size_t panelPageRows = 1000;

// --- Outreach -------------------------------------------------------------------

// A note or a void's reason, in code points: a paragraph, not a document; a
// log of years stays small. Defined with the outreach kinds, whose data also
// makes the page's copy and the log's SQL checks.
inline constexpr std::size_t outreachNoteCodePoints = longestOutreachText;

// --- The page and the host's bridge -----------------------------------------

// The largest file one export writes: a whole panel's CSV is a few MiB.
inline constexpr std::size_t exportFileBytes = std::size_t(64) << 20;
// The largest file name a folder entry can take.
inline constexpr std::size_t fileNameBytes = 255;
// The largest bridge message read: room for the largest export and its escapes.
inline constexpr std::size_t bridgeMessageBytes = std::size_t(80) << 20;
// How deeply a bridge message may nest, the message itself counted as one:
// no command takes more than a few levels; the parser's stack stays small.
inline constexpr std::size_t bridgeMessageDepth = 64;
// "plugin:path|join": parts and bytes in all, so one call cannot hold the window.
inline constexpr std::size_t pathJoinParts = 1024;
inline constexpr std::size_t pathJoinBytes = std::size_t(64) << 10;
// The largest input buffer the engine module hands out.
inline constexpr std::uint32_t engineInputBytes = std::uint32_t(64) << 20;

}  // namespace tavrin::limits
