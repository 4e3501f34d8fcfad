#pragma once
// How a fact of an imported record is named in the worklist's texts: its type, code and where it
// was read, e.g. "Mammogram 2023-03-02 (Observation, LOINC 24606-6, file export.ndjson line 1234)".
#include <string>
#include <string_view>

#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

std::string_view resourceTypeName(record::ResourceType type);
// "LOINC", "SNOMED", "ICD-10-CM", "ICD-10-PCS", "HCPCS", "CPT", "RxNorm", "CVX"; else the URI.
std::string_view codeSystemName(std::string_view systemUri);
// "file export.ndjson line 1234", "file bundle.json entry 3 (line 120)".
std::string sourceText(const record::RecordPanel& panel, const record::Source& source);
// A fact's timing as written: the date part of its start, else of its end, else the age given
// for it ("at age 55"), else "(no date)".
std::string whenText(const record::TimeSpan& when);
// "<label> <date> (<type>, <system> <code>, <source>)": the coding given, else the fact's first.
std::string factEvidence(const record::RecordPanel& panel, const record::Fact& fact, std::string_view label,
                         std::string_view date, const record::Coding* coding = nullptr);

}  // namespace tavrin::measures
