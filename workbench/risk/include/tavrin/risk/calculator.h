#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrin/base/inline_list.h"
#include "tavrin/risk/number_text.h"

namespace tavrin {

enum class RiskTier : std::uint8_t { low, moderate, high, indeterminate, eligible, notEligible };

constexpr std::string_view riskTierText(RiskTier tier) {
  switch (tier) {
    case RiskTier::low: return "low";
    case RiskTier::moderate: return "moderate";
    case RiskTier::high: return "high";
    case RiskTier::indeterminate: return "indeterminate";
    case RiskTier::eligible: return "eligible";
    case RiskTier::notEligible: return "not_eligible";
  }
  return {};
}

// Input key → value; a key that was never set reads as absent.
class CalculatorInputs {
 public:
  void set(std::string_view key, InputValue value) {
    for (auto& entry : entries_)
      if (entry.first == key) {
        entry.second = value;
        return;
      }
    entries_.push_back({key, value});
  }
  InputValue get(std::string_view key) const {
    for (const auto& entry : entries_)
      if (entry.first == key) return entry.second;
    return InputValue::absent();
  }

 private:
  InlineList<std::pair<std::string_view, InputValue>, 16> entries_;
};

struct InputField {
  std::string_view key;
  std::string_view label;
  std::string_view type;  // "number", "boolean" or "enum"
  std::optional<bool> required;
  std::span<const std::string_view> enumValues;  // empty: absent
};

struct InputsSchema {
  std::span<const InputField> fields;
};

// One named figure of a result: a number, a boolean or null.
struct RawValue {
  enum class Kind : std::uint8_t { null, number, boolean };
  std::string_view name;
  Kind kind = Kind::null;
  double number = 0;
  bool flag = false;

  static constexpr RawValue ofNumber(std::string_view name, double v) { return {name, Kind::number, v}; }
  static constexpr RawValue ofBool(std::string_view name, bool v) { return {name, Kind::boolean, 0, v}; }
  static constexpr RawValue ofNull(std::string_view name) { return {name, Kind::null}; }
};

struct CalculatorResult {
  InlineList<RawValue, 5> raw;
  std::string display;
  RiskTier tier = RiskTier::indeterminate;
  InlineList<std::string_view, 3> warnings;  // constant texts
  std::optional<double> primaryValue;

  // The raw figure of that name when it is a number (NaN included), else nothing.
  std::optional<double> rawNumber(std::string_view name) const {
    for (const RawValue& v : raw)
      if (v.name == name && v.kind == RawValue::Kind::number) return v.number;
    return std::nullopt;
  }
};

struct Calculator {
  std::string_view id;
  std::string_view version;
  std::string_view lastValidated;
  std::string_view label;
  std::string_view organization;
  std::optional<bool> licenseRequired;
  InputsSchema inputsSchema;
  CalculatorResult (*evaluate)(const CalculatorInputs& inputs);
  // Why a clinician sees this model; a drill-down's rationale is this text, the display and a full stop.
  std::string_view rationaleOpening;
};

// The six models; constant records shared by everyone.
extern const Calculator plcom2012;
extern const Calculator uspstfLdctEligibility;
extern const Calculator nciBcrat;
extern const Calculator tyrerCuzickIbis;
extern const Calculator premm5;
extern const Calculator fib4;

// Model internals that tests pin down.
double plcomLinearPredictor(const CalculatorInputs& inputs);
double gailBaseline(double age);
double gailRisk(const CalculatorInputs& inputs);
double premmProbability(const CalculatorInputs& inputs);
double fib4Index(double age, double ast, double alt, double platelets);

}  // namespace tavrin
