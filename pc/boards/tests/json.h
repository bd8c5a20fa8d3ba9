// A small JSON reader for tests that look at dumps: enough to walk objects,
// arrays, numbers, strings, true, false and null. Parse failures give a null
// value and set `ok` false.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pc::boards::testing {

// One parsed value: type tells which of the other members was filled, and the rest keep their
// defaults, so Int() on a string gives 0.
struct Json {
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  bool Has(const std::string& name) const { return fields.count(name) != 0; }
  // Both lookups throw std::out_of_range for an absent name or index, and so does a lookup in a
  // value of another type, whose containers are empty.
  const Json& operator[](const std::string& name) const { return fields.at(name); }
  const Json& operator[](size_t i) const { return items.at(i); }
  bool IsNull() const { return type == kNull; }
  long Int() const { return long(number); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  Json Parse(bool& ok) {
    ok_ = true;
    Json value = Value();
    Space();
    // Anything but white space after the value counts as a failure.
    ok = ok_ && at_ == text_.size();
    return value;
  }

 private:
  void Space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  bool Word(const char* word) {
    size_t n = std::char_traits<char>::length(word);
    // compare clips at the end of the text, so a cut-off word such as "tru" simply fails to match.
    if (text_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  std::string String() {
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      // The backslash is dropped and the next character taken as it stands, so an escaped quote
      // does not end the string.
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
      out += text_[at_++];
    }
    if (at_ >= text_.size()) ok_ = false;
    ++at_;
    return out;
  }
  Json Value() {
    Json value;
    Space();
    if (Take('{')) {
      value.type = Json::kObject;
      if (Take('}')) return value;
      do {
        if (!Take('"')) return ok_ = false, value;
        std::string name = String();
        if (!Take(':')) return ok_ = false, value;
        // A repeated name keeps its last value.
        value.fields[name] = Value();
      } while (ok_ && Take(','));
      if (!Take('}')) ok_ = false;
    } else if (Take('[')) {
      value.type = Json::kArray;
      if (Take(']')) return value;
      do value.items.push_back(Value());
      while (ok_ && Take(','));
      if (!Take(']')) ok_ = false;
    } else if (Take('"')) {
      value.type = Json::kString;
      value.text = String();
    } else if (Word("true") || Word("false")) {
      value.type = Json::kBool;
      // Word has moved at_ past the match, so the last two letters decide: "ue" is true, "se" is
      // false.
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
    } else if (Word("null")) {
      value.type = Json::kNull;
    } else {
      char* end = nullptr;
      value.number = std::strtod(text_.c_str() + at_, &end);
      // strtod leaves end at the start when it finds no number, which is how unknown text is
      // caught.
      if (end == text_.c_str() + at_) ok_ = false;
      at_ = size_t(end - text_.c_str());
      value.type = Json::kNumber;
    }
    return value;
  }

  // Held by reference, so the text must outlive the reader.
  const std::string& text_;
  size_t at_ = 0;
  bool ok_ = true;
};

inline Json ParseJson(const std::string& text, bool& ok) {
  return JsonReader(text).Parse(ok);
}

}  // namespace pc::boards::testing
