#pragma once
// Where the export's readers hand what they read.
#include <cstdint>
#include <string>
#include <string_view>

#include "resource_reader.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

class ResourceSink {
 public:
  virtual ~ResourceSink() = default;
  // A resource of a kept type.
  virtual void kept(ResourceRead& resource, const record::Source& at) = 0;
  // A resource of a type the panel does not keep.
  virtual void otherType(std::string_view typeName) = 0;
  // A Medication (not kept itself): the code of the requests that name it.
  virtual void medication(ResourceRead& medication) = 0;
  // A resource that cannot be kept, and why.
  virtual void rejected(const record::Source& at, std::string message) = 0;
  // A Bundle entry's fullUrl that names a Patient resource.
  virtual void patientUrl(std::string_view fullUrl, std::string_view id) = 0;
  // How far into the current file the reading is; false stops it.
  virtual bool progress(std::uint64_t bytesOfFile) = 0;
};

}  // namespace tavrin::importer
