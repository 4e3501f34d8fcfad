/*
 * Holds a fixed table of cancer-screening recommendations, built at compile time and shared by
 * every source file that includes it. Each entry ties a site code to its topic, grade, year,
 * summary and page address. The text fields are views of string literals, so they stay valid for
 * the whole run and copying an entry copies no text.
 */
#pragma once
#include <array>
#include <string_view>

namespace tavrin {

// One USPSTF cancer-screening recommendation.
struct GuidelineTopic {
  // Different in each entry of the table, so it can serve as a key.
  std::string_view siteCode;
  std::string_view topic;
  // One letter: A, B, C, D or I.
  std::string_view grade;
  int year;
  // Holds characters outside ASCII, such as dashes in age ranges, so its size in bytes can exceed
  // the characters shown.
  std::string_view summary;
  std::string_view topicUrl;
  // Written by hand beside grade, not derived from it: true for the A and B entries, false for C,
  // D and I. A change of grade has to change both.
  bool isGradeAB;  // stored with the topic; no operation consults it
};

// Entries are filled by position, and most fields share one type, so swapping two of those fields
// would still compile. The size is written out: an eleventh entry needs it raised, and removing
// one without lowering it leaves an empty topic at the end.
inline constexpr std::array<GuidelineTopic, 10> guidelineTopics{{
    {"CERVICAL", "Cervical cancer: screening", "A", 2018,
     "Screen women 21\u201365 with cytology every 3y (21\u201329) or high-risk HPV \u00b1 cytology every 5y "
     "(30\u201365).",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/cervical-cancer-screening", true},
    {"CRC", "Colorectal cancer: screening", "A", 2021,
     "Screen adults 45\u201375 with colonoscopy, FIT, sDNA-FIT, CT colonography, or other USPSTF-listed modalities.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/colorectal-cancer-screening", true},
    {"BREAST", "Breast cancer: screening", "B", 2024,
     "Biennial screening mammography for women 40\u201374; risk-tier pathways for ages 35\u201339 when modeled "
     "lifetime risk warrants.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/breast-cancer-screening", true},
    {"LUNG", "Lung cancer: screening", "B", 2021,
     "Annual LDCT for adults 50\u201380 with \u226520 pack-year history who currently smoke or quit within 15 years.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/lung-cancer-screening", true},
    {"PROSTATE", "Prostate cancer: screening", "C", 2018,
     "Individualized PSA-based screening for men 55\u201369; net benefit depends on values and preferences (not Grade "
     "A/B).",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/prostate-cancer-screening", false},
    {"SKIN", "Skin cancer: screening (visual total-body)", "I", 2016,
     "Insufficient evidence for visual skin examination to screen asymptomatic adolescents and adults.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/skin-cancer-screening", false},
    {"OVARIAN", "Ovarian cancer: screening", "D", 2018,
     "Do not screen asymptomatic average-risk women for ovarian cancer.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/ovarian-cancer-screening", false},
    {"PANCREATIC", "Pancreatic cancer: screening", "D", 2019,
     "Do not screen asymptomatic adults for pancreatic cancer.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/pancreatic-cancer-screening", false},
    {"THYROID", "Thyroid cancer: screening", "D", 2017, "Do not screen asymptomatic adults for thyroid cancer.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/thyroid-cancer-screening", false},
    {"TESTICULAR", "Testicular cancer: screening", "D", 2011,
     "Do not screen adolescent or adult males with testicular examination or self-examination.",
     "https://www.uspreventiveservicestaskforce.org/uspstf/recommendation/testicular-cancer-screening", false},
}};

}  // namespace tavrin
