// One way for library code to fail: a routine returns Expected<T>, either
// its value or an Error that carries the text to show and, where they go
// with it, the DOS error number or exit status and the host's errno. Only a
// program's Main layer (or the suite's own stop behaviour) turns an Error
// into a stop.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korv {

struct Error {
  std::string text;  // the message, as the program shows it
  int code = 0;      // the DOS error number or exit status behind it; 0 when none
  int cause = 0;     // the host's errno at the failure, for a caller that names it; 0 when none
};

template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool HasValue() const { return state_.index() == 0; }
  explicit operator bool() const { return HasValue(); }

  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  const Error& GetError() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// A routine that has nothing to return but may fail.
template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT

  bool HasValue() const { return !failed_; }
  explicit operator bool() const { return HasValue(); }
  const Error& GetError() const { return error_; }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Expected<void>;

}  // namespace korv

// Hands the failure of `expression` (a Status or any Expected) back to the
// caller, which returns a Status or an Expected of its own; on success the
// routine goes on. The one early return of library code:
//   KORV_TRY(file.Index());
#define KORV_TRY(expression)                                        \
  do {                                                              \
    if (auto korv_try_result_ = (expression); !korv_try_result_) { \
      return korv_try_result_.GetError();                           \
    }                                                               \
  } while (false)
