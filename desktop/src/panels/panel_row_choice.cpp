#include "panels/panel_row_choice.h"

#include <optional>
#include <string_view>

#include "panels/imported_row_sort.h"
#include "panels/panel_arguments.h"
#include "tavrin/imported/row_choice.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/registry/screening_status.h"

namespace tavrin::desktop {
namespace {

bool knownStatusChoice(std::string_view status) {
  return status == "all" || status == "actionable" || statusFromText(status).has_value();
}

}  // namespace

ChosenRows chooseRows(const LoadedPanel& panel, const nlohmann::json& args) {
  ChosenRows chosen;
  std::string q, sortText;
  if (!optionalText(args, "q", "", q, chosen.error) ||
      !optionalText(args, "status", "actionable", chosen.status, chosen.error) ||
      !optionalText(args, "site", "all", chosen.site, chosen.error) ||
      !optionalText(args, "sort", "", sortText, chosen.error))
    return chosen;
  if (!knownStatusChoice(chosen.status)) {
    chosen.error = "status must be all, actionable or one of satisfied, due, overdue, unknown, ordered, na";
    return chosen;
  }
  if (chosen.site != "all" && !imported::measureOfSiteCode(chosen.site)) {
    chosen.error = "site must be all or one of BREAST, CRC, CERVICAL, LUNG";
    return chosen;
  }
  const std::optional<RowSort> sort = importedRowSort(sortText, chosen.error);
  if (!sort) return chosen;

  const std::string needle = normalizeSearchText(q);
  chosen.rows = imported::chosenRows(panel.record(), panel.rows, {needle, chosen.status, chosen.site}, &*panel.search);
  sortImportedRows(chosen.rows, *sort, panel.record(), panel.nameRank);
  return chosen;
}

}  // namespace tavrin::desktop
