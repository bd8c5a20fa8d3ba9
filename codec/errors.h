// How the codec fails: a korv::Error whose code is one of these numbers,
// the same as the C interface's KORV6RN_ERROR_* values (they never change
// meaning), and whose text says what exactly went wrong.
#pragma once

#include <string>

#include "base/expected.h"

namespace korv::codec {

enum class ErrorCode : int {
  kArgument = 1,     // the call itself is wrong: a null pointer, a size of 0, rows past the end
  kRead = 2,         // the input cannot be read
  kWrite = 3,        // the output cannot be written
  kFormat = 4,       // the input is not a picture this codec reads, or is damaged
  kTooLarge = 5,     // more pixels than the budget, or more bytes than the gathering limit
  kNoMemory = 6,     // memory ran out
  kUnsupported = 7,  // a picture of a kind the codec does not read or write
  kChanged = 8,      // the input changed (was shortened) while it was read
};

inline Error Fail(ErrorCode code, std::string text) {
  return Error{std::move(text), int(code)};
}

}  // namespace korv::codec
