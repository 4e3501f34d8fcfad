/*
 * Holds the site table and builds the joined registry from it during compilation. The constant
 * table is the single source: siteTable is a copy of it, and joinAll passes each row through
 * joinGuideline to fill siteRegistry. Both arrays therefore share one order, and siteIndexOf
 * returns positions valid in either. Moving a row changes the index of every site between its old
 * and new place, which breaks code that works with fixed positions.
 */
#include "tavrin/registry/site_registry.h"

namespace tavrin {
namespace {

// Short names that keep the table's rows narrow; they have no meaning of their own outside this
// file.
constexpr auto AB = SiteCategory::screeningAB;
constexpr auto SEL = SiteCategory::screeningSelective;
constexpr auto HR = SiteCategory::surveillanceHighRisk;
constexpr auto NPS = SiteCategory::notPopulationScreening;
// Typed as an empty optional, so a row without a link says so plainly. An empty string literal
// would instead make calculatorUrl present, and code that tests for a link would find one.
constexpr std::optional<std::string_view> noLink{};

// The table written once as constant data; U+2011 marks the non-breaking hyphens.
constexpr std::array<SiteTableRow, siteCount> table{{
    {"BREAST", "Breast cancer (screening)", "Breast", AB, "USPSTF breast cancer screening (final 2024)",
     "Tyrer\u2013Cuzick (IBIS) breast cancer risk model v8", "Queen Mary University of London / IBIS",
     "https://ems-trials.org/riskevaluator/", "F"},
    {"LUNG", "Lung cancer (LDCT screening)", "Lung", AB, "USPSTF lung cancer screening (final 2021)",
     "PLCOm2012 risk prediction model (NLST-era lung cancer risk)", "NCI Division of Cancer Prevention",
     "https://www.cancer.gov/types/lung/hp/research/screening-trials", "all"},
    {"CRC", "Colorectal cancer (screening)", "Colorectal", AB, "USPSTF colorectal cancer screening (final 2021)",
     "PREMM5 1.0 (Lynch syndrome / CRC genetic risk)", "NCI DCEG (for hereditary risk tiering)",
     "https://premm.dfci.harvard.edu/", "all"},
    {"CERVICAL", "Cervical cancer (screening)", "Cervical", AB, "USPSTF cervical cancer screening (final 2018)",
     "ASCCP risk-based management consensus algorithms", "ASCCP (2020 management guidelines)", "https://www.asccp.org/",
     "F"},
    {"PROSTATE", "Prostate cancer (shared decision + PSA)", "Prostate", SEL,
     "USPSTF prostate cancer screening (final 2018, age 55\u201369 selective)",
     "PBCG biopsy risk calculators (multi\u2011ethnic validation cohorts)", "Prostate Biopsy Collaborative Group",
     "https://www.pbcgrisk.org/calculators", "M"},
    {"SKIN", "Melanoma (primary prevention & skin exam)", "Melanoma / skin", SEL,
     "ACS skin cancer prevention & early detection guidance", "QSkin melanoma risk prediction tool",
     "QIMR Berghofer Medical Research Institute", "https://www.qimrberghofer.edu.au/qskin/", "all"},
    {"LIVER", "Hepatocellular carcinoma (cirrhosis / viral hepatitis pathways)", "Liver / HCC", SEL,
     "AASLD HCC surveillance guidance (ultrasound \u00b1 AFP in at\u2011risk cohorts)",
     "FIB\u20114 (fibrosis staging); APRI as adjunct",
     "NIH / hepatology consensus (surrogate for surveillance intensity)",
     "https://www.hepatitisc.uw.edu/page/clinical-calculators/fib-4", "all"},
    {"ORAL", "Oral cavity cancer (clinical examination)", "Oral cavity", SEL,
     "ADA / NCCN supportive of structured oral exam in high\u2011risk adults",
     "Structured oral exam + ACS detection guidance (no single validated population calculator)",
     "Harvard / Forsyth (population risk triage)",
     "https://www.cancer.org/cancer/types/oral-cavity-and-oropharyngeal-cancer/detection-diagnosis-staging/"
     "detection.html",
     "all"},
    {"ENDOMETRIAL", "Endometrial cancer (Lynch / genetic risk context)", "Endometrial", HR,
     "NCCN genetic/familial high\u2011risk assessment: endometrial (Lynch\u2011linked)",
     "PREMM5 1.0 (shared with CRC Lynch screening)", "NCI / DFCI", "https://premm.dfci.harvard.edu/", "F"},
    {"OVARIAN", "Ovarian cancer (high\u2011risk surveillance only)", "Ovarian", HR,
     "USPSTF D: screening not recommended in average risk", "ROCA (interpreted in specialist high\u2011risk programs)",
     "UCL / trial consortiums", "https://www.ucl.ac.uk/cancer/research/department-cancer-biology/roca-trial", "F"},
    {"PANCREATIC", "Pancreatic cancer (familial / high\u2011risk programs)", "Pancreatic", HR,
     "CAPS / NCCN high\u2011risk pancreatic surveillance (specialist centers)",
     "PancPRO familial pancreatic cancer risk assessment", "MD Anderson Cancer Center", noLink, "all"},
    {"GASTRIC", "Gastric cancer (H pylori\u2013linked risk reduction)", "Gastric", SEL,
     "ACG / MAPS: test\u2011and\u2011treat H pylori in select populations",
     "OLGA/OLGIM staging (pathology\u2011driven gastric cancer risk stratification)",
     "International gastric pathology consensus", noLink, "all"},
    {"THYROID", "Thyroid cancer (no population screening)", "Thyroid", NPS,
     "USPSTF D: thyroid cancer screening not recommended",
     "None recommended for average\u2011risk population screening", "USPSTF",
     "https://www.uspreventiveservicestaskforce.org/uspstf/document/16/thyroid-cancer-screening", "all"},
    {"TESTICULAR", "Testicular cancer (no population screening)", "Testicular", NPS,
     "USPSTF D: screening not recommended", "None established for asymptomatic screening", "USPSTF",
     "https://www.uspreventiveservicestaskforce.org/uspstf/document/17/testicular-cancer-screening", "M"},
    {"BLADDER", "Bladder cancer (occupational / hematuria pathways)", "Bladder", NPS,
     "No USPSTF average\u2011risk screening; AUA/SUO focus on hematuria work\u2011up",
     "ICUD (International Consultation on Urological Diseases) hematuria risk frameworks", "AUA guidance documents",
     "https://www.auanet.org/guidelines", "all"},
    {"KIDNEY", "Kidney cancer (no population screening)", "Kidney", NPS,
     "No USPSTF population screening; incidental renal mass pathways",
     "None for average\u2011risk screening (imaging incidentaloma protocols)",
     "NCCN / ACR incidental findings guidance", noLink, "all"},
    {"HNSCC", "Head & neck cancer (HPV\u2011OPC & tobacco risk)", "Head & neck", NPS,
     "No USPSTF population screening; HPV vaccination primary prevention",
     "HPV vaccination status + tobacco/alcohol history (prevention documentation)", "CDC HPV resources",
     "https://www.cdc.gov/hpv/hcp/index.html", "all"},
    {"LEUKEMIA", "Leukemia (no population screening)", "Leukemia", NPS, "No population\u2011based screening test",
     "None", "\u2014", noLink, "all"},
    {"LYMPHOMA", "Lymphoma (no population screening)", "Lymphoma", NPS, "No population\u2011based screening test",
     "None", "\u2014", noLink, "all"},
    {"MYELOMA", "Multiple myeloma (no population screening)", "Myeloma", NPS,
     "No USPSTF screening; SPEP/sFLC in symptomatic / high\u2011risk work\u2011ups",
     "iStopMM study tools (research / high\u2011risk cohorts, not routine screen)",
     "Iceland screening research program", noLink, "all"},
    {"BRAIN", "Brain / CNS tumors (no population screening)", "Brain / CNS", NPS,
     "No population screening; neuro\u2011oncology referral on symptoms", "None", "\u2014", noLink, "all"},
    {"SARCOMA", "Sarcoma (no population screening)", "Sarcoma", NPS, "No population screening", "None", "\u2014",
     noLink, "all"},
    {"MESOTHELIOMA", "Mesothelioma (asbestos exposure surveillance)", "Mesothelioma", HR,
     "Occupational health / NIOSH asbestos exposure programs",
     "NIOSH asbestos exposure assessment (occupational, not average\u2011risk screen)", "CDC / NIOSH",
     "https://www.cdc.gov/niosh/topics/asbestos/", "all"},
}};

// Joins the whole table in one constant expression. Everything it calls must stay constexpr,
// joinGuideline and the guideline topics included, or siteRegistry no longer compiles.
constexpr std::array<ScreeningSite, siteCount> joinAll() {
  // Elements start value-initialized, with empty views and empty optionals, and the loop then
  // overwrites each of them.
  std::array<ScreeningSite, siteCount> out{};
  // Writing to the index that was read keeps the two arrays parallel: BREAST is row 0 and site 0,
  // LIVER is row 6 and site 6.
  for (std::size_t i = 0; i < siteCount; ++i) out[i] = joinGuideline(table[i]);
  return out;
}

}  // namespace

// The internal table is constexpr so that joinAll can read it during compilation; this copy gives
// other source files an object to link to. The header declares it extern, which gives the const
// array external linkage here.
const std::array<SiteTableRow, siteCount> siteTable = table;
// With constinit the build fails if the join cannot be done at compile time. The registry is thus
// filled before any dynamic initializer runs, and static objects in other source files may read it
// whatever their initialization order.
constinit const std::array<ScreeningSite, siteCount> siteRegistry = joinAll();

// Walks the registry from the start and compares codes exactly, without trimming or changing case.
// "CRC" gives 2, the third row, while "crc" and an empty text give -1. With 23 entries a linear
// search needs no second structure that would have to be kept in step with the table. If two rows
// had the same code, only the first could be found.
int siteIndexOf(std::string_view code) {
  // The index fits an int easily, and the signed return type leaves room for -1.
  for (std::size_t i = 0; i < siteCount; ++i)
    if (siteRegistry[i].code == code) return static_cast<int>(i);
  // Callers must test for this before indexing: converted to std::size_t, -1 becomes a huge
  // position far past the end.
  return -1;
}

}  // namespace tavrin
