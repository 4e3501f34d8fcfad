// How the details panel reads the engine's row details: the sections it
// shows, in order, with the groups of records each one holds, and the label
// of every field. A field missing here shows under its own name.

export interface DetailSection {
  title: string;
  groups: string[]; // record groups shown in this section, in order
}

// The first section is drawn right under the heading, before the outreach
// section of the desktop window; the others follow it.
export const detailSections: readonly DetailSection[] = [
  { title: "Status", groups: ["status"] },
  { title: "Patient", groups: ["patient"] },
  { title: "Screening site", groups: ["site"] },
  { title: "Risk / eligibility", groups: ["risk"] },
  { title: "Why due", groups: ["whyDue", "criteriaMet"] },
  { title: "Evidence", groups: ["evidence"] },
  { title: "Not applicable", groups: ["naRegistryReason"] },
  { title: "Calculator drill-down", groups: ["drilldown", "drilldownInputs", "drilldownWarnings"] },
];

export const detailLabels: Readonly<Record<string, string>> = {
  "patient.patientId": "Patient id",
  "patient.patientName": "Name",
  "patient.mrn": "MRN",
  "patient.age": "Age",
  "patient.sex": "Sex",
  "patient.department": "Department",
  "patient.pcpName": "Primary-care provider",
  "patient.lastEncounter": "Last encounter",
  "site.siteCode": "Site code",
  "site.siteLabel": "Site",
  "site.guidelineRef": "Guideline reference",
  "site.uspstfGrade": "USPSTF grade",
  "site.uspstfYear": "USPSTF year",
  "site.calculatorName": "Calculator",
  "site.calculatorOrganization": "Organisation",
  "site.calculatorUrl": "Calculator page",
  "status.status": "Status",
  "status.priorityScore": "Priority",
  "status.dueBy": "Due by",
  "status.lastEvidenceOn": "Last completed",
  "risk.riskContext": "Context",
  "whyDue.narrative": "Narrative",
  "whyDue.guidelineCitation": "Guideline citation",
  "criteriaMet.criterion": "Criterion met",
  "evidence.summary": "Summary",
  "evidence.confidence": "Confidence",
  "evidence.loincCode": "LOINC code",
  "evidence.observedOn": "Observed",
  "naRegistryReason.naRegistryReason": "Reason",
  "drilldown.modelLabel": "Model",
  "drilldown.organization": "Organisation",
  "drilldown.calculatorId": "Calculator id",
  "drilldown.version": "Version",
  "drilldown.lastValidated": "Last validated",
  "drilldown.licenseRequired": "Licence required",
  "drilldown.numericScore": "Score",
  "drilldown.tierLabel": "Tier",
  "drilldown.percentileNote": "Percentile note",
  "drilldown.display": "Result",
  "drilldown.rationale": "Rationale",
  "drilldownInputs.label": "Input",
  "drilldownInputs.value": "Value",
  "drilldownWarnings.warning": "Warning",
};

export const detailLabel = (group: string, field: string) => detailLabels[`${group}.${field}`] ?? field;

// The engine writes flags as true and false; they read as words.
const flagWords: Readonly<Record<string, string>> = { true: "Yes", false: "No" };

export const detailValueText = (value: string) => flagWords[value] ?? value;
