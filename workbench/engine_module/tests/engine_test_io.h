/*
 * Moves test data across the engine's buffer interface. pass() packs the texts end to end into one
 * input buffer and returns their lengths, which are all that marks where one text stops. output()
 * splits the engine's reply into records and fields.
 */
#pragma once
// Passing texts to the engine's input and reading its records back, for the
// engine module's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tavrin/engine_module/engine_api.h"

namespace engine_test {

using Records = std::vector<std::vector<std::string>>;

inline Records output(std::uint32_t length) {
  Records records;
  const std::string text(tavrin_output(), length);
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '\x1f') {
      fields.emplace_back();
    } else if (c == '\x1e') {
      records.push_back(fields);
      // Back to one empty field, so fields.back() stays valid and the check after the loop can
      // spot leftovers.
      fields.assign(1, "");
    } else {
      fields.back() += c;
    }
  }
  EXPECT_EQ(fields, std::vector<std::string>{""}) << "output ends inside a record";
  return records;
}

inline std::vector<std::uint32_t> pass(const std::vector<std::string>& texts) {
  std::size_t size = 0;
  for (const std::string& t : texts) size += t.size();
  std::uint8_t* at = tavrin_input(static_cast<std::uint32_t>(size));
  std::vector<std::uint32_t> lengths;
  for (const std::string& t : texts) {
    std::memcpy(at, t.data(), t.size());
    at += t.size();
    lengths.push_back(static_cast<std::uint32_t>(t.size()));
  }
  return lengths;
}

}  // namespace engine_test
