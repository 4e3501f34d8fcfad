/*
 * Ties a site code to its calculators, chart reader, summary function and context texts in one
 * constant table, and finds a record by code. Callers then go through the record's function
 * pointers, so a site's behaviour is chosen by data and not by branches. Every record must set
 * primary, chartInputs and summary, which are called without a null check; secondary and
 * refineDrilldown may be null and are tested first. Another site also needs the array size raised
 * in the header's declaration.
 */
#include "tavrin/risk/calculator_registry.h"

#include "site_chart_use.h"

namespace tavrin {

// One record per site with calculators: LUNG, BREAST, CRC, LIVER.
constinit const std::array<SiteCalculators, 4> calculatorRegistry{{
    {
        .siteCode = "LUNG",
        .primary = &plcom2012,
        .secondary = &uspstfLdctEligibility,
        .chartInputs = lungChartInputs,
        .fillsHepaticLabs = false,
        .summary = lungSummary,
        .refineDrilldown = refineLungDrilldown,
        .satisfiedContext = {},
        .noSummaryContext = {},
    },
    {
        .siteCode = "BREAST",
        .primary = &tyrerCuzickIbis,
        .secondary = &nciBcrat,
        .chartInputs = breastChartInputs,
        .fillsHepaticLabs = false,
        .summary = breastSummary,
        .refineDrilldown = refineBreastDrilldown,
        .satisfiedContext = "Mammography on file within guideline interval \u00b7 Tyrer\u2013Cuzick context archived.",
        .noSummaryContext = {},
    },
    {
        .siteCode = "CRC",
        .primary = &premm5,
        .secondary = nullptr,
        .chartInputs = colorectalChartInputs,
        .fillsHepaticLabs = false,
        .summary = colorectalSummary,
        .refineDrilldown = nullptr,
        .satisfiedContext = "Colonoscopy or FIT documented within interval \u00b7 average / Lynch tier per chart.",
        .noSummaryContext = {},
    },
    {
        .siteCode = "LIVER",
        .primary = &fib4,
        .secondary = nullptr,
        .chartInputs = liverChartInputs,
        .fillsHepaticLabs = true,
        .summary = liverSummary,
        .refineDrilldown = nullptr,
        .satisfiedContext = {},
        .noSummaryContext = "FIB\u20114 unavailable \u00b7 HCV RNA / cirrhosis surveillance where indicated",
    },
}};

// The comparison is exact and case-sensitive, so "lung" finds nothing. The pointer refers to the
// static table: it stays valid for the whole run and must not be freed.
const SiteCalculators* calculatorsFor(std::string_view siteCode) {
  for (const SiteCalculators& entry : calculatorRegistry)
    if (entry.siteCode == siteCode) return &entry;
  return nullptr;
}

}  // namespace tavrin
