// The status choices as every panel's queue reads them.
#include <gtest/gtest.h>

#include "tavrin/worklist/status_choice.h"
#include "tavrin/worklist/worklist_csv.h"

namespace tavrin {
namespace {

using S = ScreeningStatus;
using H = Handling;

// Each case gives a choice, a row's status and handling, and whether the row is taken. The
// satisfied row with a scheduled step shows why the status has to be tested before the handling.
TEST(StatusChoice, TakesRowsByStatusAndByWhatTheirStepsDo) {
  struct Case {
    std::string_view choice;
    S status;
    H handling;
    bool takes;
  } cases[] = {
      {"all", S::satisfied, H::none, true},
      {"actionable", S::overdue, H::scheduled, true},
      {"actionable", S::na, H::none, false},
      {"overdue", S::overdue, H::deferred, true},
      {"overdue", S::due, H::none, false},
      {"needs_action", S::due, H::none, true},
      {"needs_action", S::due, H::appointmentPassed, true},
      {"needs_action", S::due, H::scheduled, false},
      {"scheduled", S::overdue, H::scheduled, true},
      {"scheduled", S::overdue, H::deferred, false},
      // A step on a row that is no gap makes it no member of a choice by step.
      {"scheduled", S::satisfied, H::scheduled, false},
      {"needs_action", S::satisfied, H::none, false},
      {"completed_elsewhere", S::unknown, H::completedElsewhere, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(statusChoiceTakes(c.choice, c.status, c.handling), c.takes)
        << c.choice << " " << statusText(c.status) << " " << handlingText(c.handling);
  // Choices are matched exactly: a capital letter or an empty text is refused.
  EXPECT_FALSE(isStatusChoice("Overdue"));
  EXPECT_FALSE(isStatusChoice(""));
}

// Fields left at their defaults come out empty, which gives the run of commas after the name for
// mrn, age and sex.
TEST(WorklistCsv, AnUnknownAgeIsAnEmptyFieldAndTextsAreInert) {
  WorklistRow row;
  row.id = "p1-CRC";
  // Starts with = and contains a comma, so it needs both the apostrophe and the surrounding
  // quotes.
  row.patientName = "=Rivera, Ana";
  row.siteCode = "CRC";
  row.status = S::overdue;
  row.riskContext = "No colonoscopy, FIT \"or\" CT";
  // A negative number also starts like a formula, so the score is expected as '-3.
  row.priorityScore = -3;
  std::string csv;
  writeWorklistCsv(std::span(&row, 1), csv);
  EXPECT_EQ(csv,
            "id,patientName,mrn,age,sex,siteCode,siteLabel,status,riskContext,priorityScore\r\n"
            "p1-CRC,\"'=Rivera, Ana\",,,,CRC,,overdue,\"No colonoscopy, FIT \"\"or\"\" CT\",'-3\r\n");
}

}  // namespace
}  // namespace tavrin
