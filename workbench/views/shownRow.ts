// The work queue's row and the patient view's patient, as every source hands
// them to the views: the synthetic panel's engine and the desktop host's
// imported panels alike. A field one source lacks is null.

export interface ShownRow {
  id: string;
  patientId: string | null; // null where the source opens a patient by the row's id
  patientName: string;
  mrn: string;
  age: number | null; // null where the record cannot tell it
  sex: string;
  siteCode: string;
  siteLabel: string;
  status: string;
  riskContext: string;
  priorityScore: number;
  // The columns beyond the queue's first five; "" where the row has no value.
  dueBy: string;
  lastEvidenceOn: string;
  daysOverdue: string; // days past the due date as of the panel's date, decimal
  pcp: string;
  department: string;
  latestStep: string; // the latest outreach step's kind
  latestStepDate: string;
  handling: string; // what handles the gap: scheduled, deferred, completed_elsewhere, or appointment_passed
  handlingDate: string;
}

export interface ShownRows {
  total: number; // every selected row, also those beyond the handed-over ones
  rows: ShownRow[];
}

// One row of a patient, in the work queue's order for every status. Dates are
// null where the row has none.
export interface PatientRow {
  id: string;
  siteCode: string;
  siteLabel: string;
  status: string;
  dueBy: string | null;
  lastEvidenceOn: string | null;
  // As the queue's rows have them: "" where the row has none.
  latestStep: string;
  latestStepDate: string;
  handling: string;
  handlingDate: string;
}

// One patient and every row of the patient.
export interface Patient {
  patientId: string;
  name: string;
  mrn: string;
  age: number | null; // null where the record cannot tell it
  sex: string;
  dept: string;
  pcp: string;
  rows: PatientRow[];
}

export interface StatusCount {
  status: string;
  count: number;
}

// How many rows a choice of the outreach steps holds.
export interface ChoiceCount {
  choice: string;
  count: number;
}

export interface SiteCount {
  siteCode: string;
  siteLabel: string;
  rows: number;
  actionable: number;
}

// "42F", or "—F" where the age is not known.
export const ageSexText = (age: number | null, sex: string) => `${age ?? "—"}${sex}`;
