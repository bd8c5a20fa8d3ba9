// How a conversion fails. Every failure is a korv::Error whose code tells
// which of imgconv's two stops it calls for:
//   1 to 255           a DOS error number (a file that could not be opened,
//                      read, written or created): the run-time error stop,
//                      "Runtime error N at ...", exit status N;
//   kStoreFailure + s  the image store failed with status byte s (the XMS
//                      driver's code, or kStoreNoDriver / kStoreTooLittle):
//                      the memory-failure screen.
// The host's errno at the failure rides along in `cause`, for a caller that
// names it (6rntool); imgconv's stops do not show it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

#include "base/expected.h"
#include "pc/dos/dos.h"

namespace imgconv {

inline constexpr int kStoreFailure = 0x100;

// A file failure with the DOS error number `dosError`; errno is taken as
// it stands, so nothing may run between the failed call and this.
inline korv::Error DosFailure(int dosError) {
  const int cause = errno;
  return korv::Error{"DOS error " + std::to_string(dosError), dosError, cause};
}

// A file that ended before the bytes its size promised: it shrank since it
// was measured, a read error with no host cause.
inline korv::Error FileShrank() {
  return korv::Error{"the file shrank since it was measured", pc::dos::kDiskReadError};
}

// A store failure; its text is the reason the memory-failure screen shows.
korv::Error StoreFailure(uint8_t status);

inline bool IsStoreFailure(const korv::Error& error) {
  return error.code >= kStoreFailure && error.code <= kStoreFailure + 0xFF;
}
// The store's status byte of a store failure.
inline uint8_t StoreStatus(const korv::Error& error) {
  return uint8_t(error.code - kStoreFailure);
}

}  // namespace imgconv
