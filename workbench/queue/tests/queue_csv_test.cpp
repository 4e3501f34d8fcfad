#include "tavrin/queue/queue_csv.h"

#include <gtest/gtest.h>

#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/shown_row_fields.h"
#include "tavrin/queue/shown_rows.h"

namespace tavrin {
namespace {

TEST(QueueCsvTest, FieldsAreQuotedAndInert) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"Rivera, Ana", "\"Rivera, Ana\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@cmd", "'@cmd"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=a,b", "\"'=a,b\""},
      {"a\nb", "\"a\nb\""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(csvField(in), out) << in;
  EXPECT_EQ(csvRecord({"a", "b,c"}), "a,\"b,c\"\r\n");
  // A NUL inside a name never reaches the file, quoted or not.
  using namespace std::string_literals;
  EXPECT_EQ(csvField("Ana\0Rivera"s), "Ana\uFFFDRivera");
  EXPECT_EQ(csvField("=Ana,\0"s), "\"'=Ana,\uFFFD\"");
}

// The queue writer appends in place; it must give what quoting each field's
// text on its own gives, for every row of a panel.
TEST(QueueCsvTest, QueueCsvIsTheShownFieldsOfEveryRowQuotedOneByOne) {
  const PanelPtr panel = buildPanel(0);
  const RowList rows = shownRows(*panel, "", "all", "all");
  ASSERT_EQ(rows.size(), 4999u);

  std::vector<std::string> record;
  for (const ShownRowField& f : shownRowFields) record.emplace_back(f.name);
  std::string expected = csvRecord(record);
  for (const QueueRow* row : rows) {
    record.clear();
    for (const ShownRowField& f : shownRowFields)
      record.push_back(f.kind == ShownRowField::Kind::integer ? std::to_string(f.integer(*row))
                                                              : std::string(f.text(*row)));
    expected += csvRecord(record);
  }
  std::string csv;
  writeQueueCsv(rows, csv);
  EXPECT_EQ(csv, expected);
  EXPECT_NE(csv.find(",\""), std::string::npos) << "some risk context is quoted";

  std::string headerOnly;
  writeQueueCsv({}, headerOnly);
  EXPECT_EQ(headerOnly, "id,patientName,mrn,age,sex,siteCode,siteLabel,status,riskContext,priorityScore\r\n");
}

}  // namespace
}  // namespace tavrin
