/*
 * Checks that row texts are composed on first read, kept in the arena, and unaffected by reading
 * order or copying. The tests build a panel per seed through BuiltRows, force reads through the
 * row accessors, and then watch the arena's byte count or the flattened output of textOf. A read
 * changes what the arena holds, so a test that compares first reads needs fresh builds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tavrin/risk/chart_calculators.h"
#include "tavrin/rows/row_synthesis.h"

namespace tavrin {
namespace {

// Keeps the rows together with the arena their texts go to. Rows still add to the arena when they
// are read, so it is declared first and therefore destroyed after them.
struct BuiltRows {
  TextArena arena;
  std::vector<QueueRow> rows;
  explicit BuiltRows(std::uint32_t seed) {
    rows.reserve(4999);
    for (int i = 0; i < panelSize; ++i) patientRows(i, seed, arena, rows);
  }
};

// The composed texts of a row, one part per element, read in the order given.
enum class Part { riskContext, evidence, whyDue, drilldown };

// Flattens one part to a string for comparison. The newline after every value keeps neighbours
// apart, so "ab","c" and "a","bc" give different results. An absent optional value shows as "-",
// and a row without a whyDue or drilldown gives an empty string.
std::string textOf(const QueueRow& row, Part part) {
  std::string out;
  auto add = [&](std::string_view text) { out.append(text).append("\n"); };
  switch (part) {
    case Part::riskContext: add(row.riskContext()); break;
    case Part::evidence:
      for (const EvidenceSource* e : row.evidenceSources()) {
        add(confidenceText(e->confidence));
        add(e->summary);
        add(e->loincCode.value_or("-"));
        add(e->observedOn.text().value_or("-"));
      }
      break;
    case Part::whyDue:
      if (const WhyDue* why = row.whyDue()) {
        add(why->narrative());
        for (std::string_view c : why->criteriaMet) add(c);
        add(why->guidelineCitation);
      }
      break;
    case Part::drilldown:
      if (const CalculatorDrilldown* d = row.calculatorDrilldown()) {
        add(d->calculatorId);
        for (const DrilldownInput& input : d->inputs) add(std::string(input.label) + "=" + std::string(input.value));
        add(d->numericScore ? std::to_string(*d->numericScore) : "-");
        add(d->tierLabel);
        add(d->percentileNote.value_or("-"));
        add(d->rationale);
        for (std::string_view w : d->warnings) add(w);
        add(d->display);
      }
      break;
  }
  return out;
}

// Reads rows and parts forwards or fully backwards but stores each text in the same slot either
// way, so two results compare index by index. With 3 rows reversed, the first read is row 2,
// drilldown (3), stored in slot 2 * 4 + 3 = 11, the last one.
std::vector<std::string> textsInOrder(const std::vector<QueueRow>& rows, bool reversed) {
  const std::vector<Part> forward{Part::riskContext, Part::evidence, Part::whyDue, Part::drilldown};
  const std::vector<Part> parts = reversed ? std::vector<Part>(forward.rbegin(), forward.rend()) : forward;
  std::vector<std::string> texts(rows.size() * parts.size());
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const std::size_t i = reversed ? rows.size() - 1 - n : n;
    for (Part part : parts) texts[i * parts.size() + static_cast<std::size_t>(part)] = textOf(rows[i], part);
  }
  return texts;
}

std::size_t idBytes(const std::vector<QueueRow>& rows) {
  std::size_t total = 0;
  for (const QueueRow& row : rows) total += row.id.size();
  return total;
}

class RowTextsTest : public ::testing::TestWithParam<std::uint32_t> {};

// Building keeps only the row ids in the arena; every other text waits for its first read.
TEST_P(RowTextsTest, BuildingComposesOnlyTheIds) {
  BuiltRows built(GetParam());
  EXPECT_EQ(built.arena.bytesUsed(), idBytes(built.rows));
  // The result is dropped on purpose: the call alone makes the row compose its text.
  for (const QueueRow& row : built.rows) row.riskContext();
  EXPECT_GT(built.arena.bytesUsed(), idBytes(built.rows));
}

// Texts do not depend on which rows or parts were read before them.
TEST_P(RowTextsTest, ReadingOrderDoesNotChangeTheTexts) {
  // Two separate builds are needed: on a shared one the second pass would only get back the texts
  // kept by the first.
  const BuiltRows forward(GetParam());
  const BuiltRows backward(GetParam());
  const std::vector<std::string> a = textsInOrder(forward.rows, false);
  const std::vector<std::string> b = textsInOrder(backward.rows, true);
  ASSERT_EQ(a.size(), b.size());
  // Undoes the slot numbering of textsInOrder for the message: slot 11 is row 2, part 3.
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << forward.rows[i / 4].id << " part " << i % 4;
}

// A second read returns the texts composed by the first, composing nothing more.
TEST_P(RowTextsTest, SecondReadReturnsTheKeptTexts) {
  BuiltRows built(GetParam());
  for (const QueueRow& row : built.rows) {
    row.riskContext();
    row.evidenceSources();
    row.whyDue();
    row.calculatorDrilldown();
  }
  const std::size_t used = built.arena.bytesUsed();
  for (const QueueRow& row : built.rows) {
    SCOPED_TRACE(row.id);
    const std::string_view context = row.riskContext();
    // Comparing addresses shows that the same storage comes back, which equal characters would not
    // prove.
    EXPECT_EQ(row.riskContext().data(), context.data());
    const InlineList<const EvidenceSource*, 4> evidence = row.evidenceSources();
    const InlineList<const EvidenceSource*, 4> again = row.evidenceSources();
    ASSERT_EQ(again.size(), evidence.size());
    for (std::size_t i = 0; i < evidence.size(); ++i) EXPECT_EQ(again[i], evidence[i]);
    EXPECT_EQ(row.whyDue(), row.whyDue());
    EXPECT_EQ(row.calculatorDrilldown(), row.calculatorDrilldown());
  }
  EXPECT_EQ(built.arena.bytesUsed(), used);
}

// A copied row reads the texts of its original, whether it was copied before or after the first read.
TEST_P(RowTextsTest, CopiesReadTheSameTexts) {
  const BuiltRows built(GetParam());
  for (std::size_t i = 0; i < built.rows.size(); i += 7) {
    const QueueRow& row = built.rows[i];
    // Copied while the row is still unread. It is read after the original below, so it must agree
    // with texts composed since the copy was made.
    const QueueRow before = row;
    for (Part part : {Part::riskContext, Part::evidence, Part::whyDue, Part::drilldown}) {
      const std::string text = textOf(row, part);
      const QueueRow after = row;
      EXPECT_EQ(textOf(before, part), text) << row.id;
      EXPECT_EQ(textOf(after, part), text) << row.id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RowTextsTest, ::testing::Values(0u, 7u, 424242u, 1000000000u));

}  // namespace
}  // namespace tavrin
