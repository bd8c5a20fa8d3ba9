/*
 * Carries a run's input and output through one shared record, `files`. BeginRun resets it,
 * OpenInput fills a buffer with the font, and later input reads are bounds checks that hand back
 * pointers into that buffer. CreateOutput must succeed before WriteOutput or SeekOutput is called.
 * A successful run ends in CloseFiles, a failed one in ErrorExit, which goes by the flags in the
 * record to know what is still open.
 */
#include "ttf2kq/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <new>

#include "base/byte_order.h"
#include "common/pending_output.h"
#include "pc/dos/dos.h"

namespace ttf2kq {
namespace {

constexpr uint64_t kLargestSeek = 0xFFFFFFFF;  // DOS file positions are 32-bit

// The flags, not the handle values, say whether `input` and `output` are there to be closed.
struct RunFiles {
  bool silent = false;
  bool inputOpen = false;
  pc::dos::Handle input = 0;
  std::unique_ptr<uint8_t[]> inputBytes;
  uint64_t inputSize = 0;
  bool outputCreated = false;
  int output = -1;  // host descriptor: the file aside may have no name at all
};

RunFiles files;
// The KQ file is written aside and replaces an older one only when it is
// complete; lives beside `files` since a run's end forgets those.
korv::PendingOutput pendingOutput;

const char* FixedMessage(int code) {
  switch (code) {
    case kBadMagic:
      return "Header magic number is incorrect.  Aborting.\n";
    case kNoEncodingTable:
      return "Can't find encoding table.  Aborting.\n";
    case kFontIncomplete:
      return "Font is incomplete.  Aborted.\n";
    case kFailedMalloc:
      return "Failed malloc.  Aborting.\n";
    case kReadError:
      return "Error reading input file.  Aborting.\n";
    case kWriteError:
      return "Error writing to output file.  Aborting.\n";
    case kInputSeekError:
      return "Error seeking within input file.  Aborting.\n";
    case kOutputSeekError:
      return "Error seeking within output file.  Aborting.\n";
    default:
      return "";
  }
}

// Both files are closed; the run's silence lasts to its end.
void ForgetFiles() {
  bool silent = files.silent;
  files = RunFiles{};
  files.silent = silent;
}

}  // namespace

// Overwrites the record without closing anything, so it must come before OpenInput and
// CreateOutput.
void BeginRun(bool silent) {
  files = RunFiles{};
  files.silent = silent;
}

void Say(std::string_view text) {
  if (!files.silent) pc::dos::ConsoleWrite(text);
}

korv::Error FixedError(int code) {
  return korv::Error{FixedMessage(code), code};
}

void ErrorExit(int code, std::string_view message) {
  Say(message);
  if (files.inputOpen) pc::dos::Close(files.input);
  if (files.outputCreated) close(files.output);
  // Runs even when outputCreated is false, because CreateOutput can fail after Begin has
  // succeeded, when only the duplicate descriptor is missing.
  pendingOutput.Discard();
  ForgetFiles();
  pc::dos::Terminate(code);
}

void ErrorExit(const korv::Error& error) {
  ErrorExit(error.code, error.text);
}

korv::Status OpenInput(const std::string& name) {
  if (pc::dos::Open(name, pc::dos::Access::kRead, files.input) != pc::dos::kOk) {
    return korv::Error{"Error opening input file: " + name + "\n", kInputNotOpened};
  }
  // Set before the size and read checks, so that ErrorExit closes the handle if one of them fails.
  files.inputOpen = true;
  uint32_t size = 0;
  if (pc::dos::FileSize(files.input, size) != pc::dos::kOk) return FixedError(kReadError);
  // An empty file still gets a one-byte buffer; nothrow turns a failed allocation into a null
  // pointer, reported as kFailedMalloc.
  files.inputBytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  if (!files.inputBytes) return FixedError(kFailedMalloc);
  uint32_t got = 0;
  if (pc::dos::Read(files.input, files.inputBytes.get(), size, got) != pc::dos::kOk ||
      got != size) {
    return FixedError(kReadError);
  }
  files.inputSize = size;
  return {};
}

korv::Status CreateOutput(const std::string& name) {
  // A pipe or FIFO whose reader goes away makes a failed write, reported
  // as one, rather than the end of the program by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::string hostPath;
  if (pc::dos::HostPath(name, hostPath) == pc::dos::kOk &&
      pendingOutput.Begin("ttf2kq", hostPath)) {
    // A duplicate lets CloseFiles close and check this descriptor without closing pendingOutput's
    // own before Commit.
    files.output = fcntl(pendingOutput.descriptor(), F_DUPFD_CLOEXEC, 0);
  }
  if (files.output < 0) {
    return korv::Error{"Error opening output file: " + name + "\n", kOutputNotCreated};
  }
  files.outputCreated = true;
  return {};
}

korv::Status CloseFiles() {
  if (files.inputOpen) pc::dos::Close(files.input);
  files.inputOpen = false;
  // Closing is the last chance for the system to report lost data.
  if (files.outputCreated) {
    // Cleared before close, so an ErrorExit after a failure here does not close the same
    // descriptor twice. If close fails, Commit is skipped.
    files.outputCreated = false;
    if (close(files.output) != 0 || !pendingOutput.Commit()) return FixedError(kWriteError);
  }
  ForgetFiles();
  return {};
}

uint64_t InputSize() {
  return files.inputSize;
}

korv::Expected<const uint8_t*> ReadInput(uint64_t position, uint64_t count, uint64_t limit) {
  if (position > kLargestSeek) return FixedError(kInputSeekError);
  uint64_t end = limit < files.inputSize ? limit : files.inputSize;
  // Subtracting after the position check avoids the overflow that position + count could have.
  // With 100 bytes and a limit of 80, position 76 gives 4 bytes and refuses 5.
  if (position > end || count > end - position) return FixedError(kReadError);
  return files.inputBytes.get() + position;
}

korv::Expected<uint16_t> ReadInput16(uint64_t position, uint64_t limit) {
  korv::Expected<const uint8_t*> bytes = ReadInput(position, 2, limit);
  if (!bytes) return bytes.GetError();
  return korv::ReadBe16(*bytes);
}

korv::Expected<uint32_t> ReadInput32(uint64_t position, uint64_t limit) {
  korv::Expected<const uint8_t*> bytes = ReadInput(position, 4, limit);
  if (!bytes) return bytes.GetError();
  return korv::ReadBe32(*bytes);
}

korv::Status WriteOutput(const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // write may take only part of the bytes, so the loop goes on from where it stopped; a result
    // of 0 counts as failure, since retrying it might never end.
    const ssize_t put = write(files.output, at, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return FixedError(kWriteError);
    at += put;
    count -= size_t(put);
  }
  return {};
}

korv::Status SeekOutput(uint32_t position) {
  if (lseek(files.output, off_t(position), SEEK_SET) < 0) return FixedError(kOutputSeekError);
  return {};
}

}  // namespace ttf2kq
