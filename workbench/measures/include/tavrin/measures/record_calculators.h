#pragma once
// The risk layer's calculators on an imported record as of a day: FIB-4 from age and the latest
// AST, ALT and platelet count, and USPSTF 2021 lung screening eligibility from the smoking facts.
// The other four (PLCOm2012, the Gail model, Tyrer–Cuzick, PREMM5) read inputs a record does not
// carry as coded facts; they are listed as not run, with the inputs they need.
#include <cstdint>
#include <string>
#include <vector>

#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

struct RecordCalculation {
  std::string name;                  // e.g. "FIB-4 index"
  std::string result;                // the calculator's verdict; empty when an input is missing
  std::vector<std::string> inputs;   // the values used, e.g. "AST 40 U/L (2025-03-01)"
  std::vector<std::string> missing;  // the inputs the record lacks, e.g. "platelet count"
  // False for a calculator whose inputs a record does not carry as coded facts: never run on
  // one, `missing` its required inputs.
  bool runsOnRecord = true;
};

std::vector<RecordCalculation> recordCalculations(const record::PatientRecord& patient, std::int32_t asOfDay);

}  // namespace tavrin::measures
