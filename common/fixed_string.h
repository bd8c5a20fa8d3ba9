// The suite's length-prefixed strings: at most N characters (N <= 255), a
// longer value is cut when it is assigned or appended to.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// Keeps up to N characters inside the object, with a one-byte length and no terminating zero.
// Construction from text and assignment go through Assign, appending through operator+=; both cut
// to the room there is, so the length stays within N. Readers use view(), which points into the
// object and is good only while that lives. A C string passed in must be non-null and terminated.
template <std::size_t N>
class FixedString {
  static_assert(N >= 1 && N <= 255, "a length-prefixed string holds 1 to 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  FixedString() = default;
  FixedString(std::string_view s) { Assign(s); }  // NOLINT: cutting assignment is the point
  FixedString(const char* s) : FixedString(std::string_view(s)) {}
  template <std::size_t M>
  FixedString(const FixedString<M>& o) : FixedString(o.view()) {}

  FixedString& operator=(std::string_view s) { return Assign(s); }
  FixedString& operator=(const char* s) { return Assign(std::string_view(s)); }
  template <std::size_t M>
  FixedString& operator=(const FixedString<M>& o) {
    return Assign(o.view());
  }

  FixedString& operator+=(std::string_view s) {
    // With N = 5 and 3 characters held, room is 2, so appending "abc" adds "ab".
    std::size_t room = N - length_;
    std::size_t n = std::min(room, s.size());
    std::copy_n(s.data(), n, chars_.data() + length_);
    length_ = uint8_t(length_ + n);
    return *this;
  }
  FixedString& operator+=(char c) { return *this += std::string_view(&c, 1); }

  std::size_t size() const { return length_; }
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  char operator[](std::size_t i) const { return chars_[i]; }
  // Writing through the index does not change the length.
  char& operator[](std::size_t i) { return chars_[i]; }

  // Only shortens; a larger n changes nothing.
  void Truncate(std::size_t n) { length_ = uint8_t(std::min(n, std::size_t(length_))); }

  friend bool operator==(const FixedString& a, std::string_view b) { return a.view() == b; }

 private:
  FixedString& Assign(std::string_view s) {
    // Characters of a longer earlier value stay in chars_ beyond the new length, where view() does
    // not reach.
    length_ = uint8_t(std::min(N, s.size()));
    std::copy_n(s.data(), length_, chars_.data());
    return *this;
  }

  uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

}  // namespace korv
