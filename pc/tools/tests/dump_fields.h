// The fields of plyxa-sim's dump as the board tests read them back: the
// numbers of an array, or one number, found by key.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pc::tools::testing {

// The numbers of the JSON array that follows `"key":` (null as nothing).
inline std::vector<std::optional<int>> JsonArray(const std::string& json, const std::string& key) {
  std::vector<std::optional<int>> values;
  size_t at = json.find("\"" + key + "\":[");
  if (at == std::string::npos) return values;
  at = json.find('[', at) + 1;
  while (at < json.size() && json[at] != ']') {
    if (json.compare(at, 4, "null") == 0) {
      values.push_back(std::nullopt);
      at += 4;
    } else {
      size_t used = 0;
      values.push_back(std::stoi(json.substr(at), &used));
      at += used;
    }
    if (json[at] == ',') ++at;
  }
  return values;
}

// The same of an array that holds numbers only (a null reads as -1).
inline std::vector<int> JsonInts(const std::string& json, const std::string& key) {
  std::vector<int> values;
  for (const std::optional<int>& value : JsonArray(json, key)) values.push_back(value.value_or(-1));
  return values;
}

// The number that follows `"key":`, or -1.
inline long JsonNumber(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size() + 3));
}

}  // namespace pc::tools::testing
