/*
 * Describes the cancer sites and joins each with its guideline topic by site code. A SiteTableRow
 * goes through joinGuideline and comes out as a ScreeningSite, which siteRegistry holds at the
 * same index as its row. Callers get from a code to that index through siteIndexOf, so the table
 * order matters to them.
 */
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "tavrin/registry/guideline_topic.h"

namespace tavrin {

enum class SiteCategory : unsigned char {
  screeningAB,
  screeningSelective,
  surveillanceHighRisk,
  notPopulationScreening,
};

constexpr std::string_view siteCategoryText(SiteCategory c) {
  switch (c) {
    case SiteCategory::screeningAB: return "screening_ab";
    case SiteCategory::screeningSelective: return "screening_selective";
    case SiteCategory::surveillanceHighRisk: return "surveillance_high_risk";
    case SiteCategory::notPopulationScreening: return "not_population_screening";
  }
  return {};
}

// One row of the site table, before the guideline join.
struct SiteTableRow {
  std::string_view code;
  std::string_view label;
  std::string_view shortLabel;
  SiteCategory category;
  std::string_view evidenceAnchor;
  std::string_view calculatorName;
  std::string_view calculatorOrganization;
  // Empty when the site has no calculator page to link to.
  std::optional<std::string_view> calculatorUrl;
  std::string_view sexApplicable;  // "F", "M" or "all"
};

// A registry site joined with its USPSTF topic, if it has one.
struct ScreeningSite {
  std::string_view code;
  std::string_view label;
  std::string_view shortLabel;
  SiteCategory category;
  std::string_view evidenceAnchor;
  std::string_view calculatorName;
  std::string_view calculatorOrganization;
  std::optional<std::string_view> calculatorUrl;
  std::string_view sexApplicable;
  // The four uspstf fields are filled together from one topic or all stay empty.
  std::optional<std::string_view> uspstfGrade;
  std::optional<int> uspstfYear;
  std::optional<std::string_view> uspstfRecommendation;
  std::optional<std::string_view> uspstfTopicUrl;
};

// Sizes both arrays, so a new site needs this count raised along with its row.
inline constexpr std::size_t siteCount = 23;

extern const std::array<SiteTableRow, siteCount> siteTable;

// Copies the views, not the characters, so the texts must outlive the result; string literals do.
constexpr ScreeningSite joinGuideline(const SiteTableRow& row) {
  ScreeningSite site{row.code,
                     row.label,
                     row.shortLabel,
                     row.category,
                     row.evidenceAnchor,
                     row.calculatorName,
                     row.calculatorOrganization,
                     row.calculatorUrl,
                     row.sexApplicable,
                     {},
                     {},
                     {},
                     {}};
  for (const GuidelineTopic& topic : guidelineTopics) {
    // Codes are compared exactly and the first matching topic wins. A site that matches none, such
    // as LIVER, leaves the loop with its uspstf fields empty.
    if (topic.siteCode == row.code) {
      site.uspstfGrade = topic.grade;
      site.uspstfYear = topic.year;
      site.uspstfRecommendation = topic.summary;
      site.uspstfTopicUrl = topic.topicUrl;
      break;
    }
  }
  return site;
}

// The 23 joined sites in table order; site selection indexes into it.
extern const std::array<ScreeningSite, siteCount> siteRegistry;

// Position of a site in siteRegistry, or -1 when the code is not registered.
int siteIndexOf(std::string_view code);

// An absent grade counts as false, and so does lower-case "a".
constexpr bool isGradeAorB(std::optional<std::string_view> grade) { return grade && (*grade == "A" || *grade == "B"); }

}  // namespace tavrin
