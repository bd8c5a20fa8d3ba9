/*
 * Carries a conversion from its checks to its exit status, with refusals explained through
 * Complain on the way. Prepare checks the paths, opens the input and only then begins the pending
 * output; Converted turns the converter's result into a status; Finish takes the progress line off
 * and commits. Commit is called nowhere else here, so a run that stops before Finish leaves its
 * output uncommitted.
 */
#include "6rntool/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "6rntool/codec_picture.h"
#include "6rntool/command_line.h"
#include "imgconv/conv/conversion_failure.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/image_store.h"
#include "pc/dos/dos.h"

namespace sixrntool {
namespace {

std::string DosErrorText(int error) {
  if (error == pc::dos::kAccessDenied) return "access denied";
  return "DOS error " + std::to_string(error);
}

// The converters hold paths of at most 255 characters and would cut a
// longer one, so such paths are refused rather than shortened.
bool FitsConverter(const std::string& path) {
  if (path.size() <= imgconv::LongPath::kCapacity) return true;
  Complain(path, "path longer than 255 characters");
  return false;
}

}  // namespace

std::string WriteFailure(int cause) {
  // A used-up quota is reported like a full disk; a cause of 0 means none is known and adds
  // nothing to the message.
  if (cause == ENOSPC || cause == EDQUOT) return "cannot be written: disk full";
  return "cannot be written" + (cause == 0 ? "" : ": " + std::string(std::strerror(cause)));
}

int Prepare(const std::string& input, InputKind kind, const std::string& output,
            Descriptor& inputFile, korv::PendingOutput& pending) {
  if (!FitsConverter(input) || !FitsConverter(output)) return kRefused;
  if (!OpenInput(input, kind, inputFile) || !NamesAFile(output)) return kRefused;
  struct stat out;
  const bool toStandardOutput = output == "-";
  const int outputFound =
      toStandardOutput ? fstat(STDOUT_FILENO, &out) : stat(output.c_str(), &out);
  // An output that does not exist yet cannot be the input, so the comparison is skipped when stat
  // fails. Otherwise device and inode together identify the file, whatever path or link led to it.
  const struct stat* in = outputFound == 0 ? inputFile.Stat() : nullptr;
  if (in != nullptr && in->st_dev == out.st_dev && in->st_ino == out.st_ino) {
    Complain(output, "is the input file as well; name another output");
    return kRefused;
  }
  if (toStandardOutput && pc::dos::StartedClosed(STDOUT_FILENO)) {
    // No write has failed yet to supply a cause, so EBADF is given here for the message.
    Complain("standard output", WriteFailure(EBADF));
    return kRefused;
  }
  const korv::Status begun =
      toStandardOutput ? pending.BeginStandardOutput() : pending.Begin("6rntool", output);
  if (!begun) {
    Complain(output, begun.GetError().text);
    return kRefused;
  }
  return kSuccess;
}

std::string ConverterName(const std::string& name, bool output) {
  if (name != "-") return name;
  return output ? "(standard output)" : "(standard input)";
}

bool StoreAvailable() {
  uint16_t largestKb = 0, totalKb = 0;
  uint8_t status = imgconv::QueryStoreSpace(largestKb, totalKb);
  // The query can succeed and still find no block large enough. That becomes a status of its own,
  // so both cases share the message below.
  if (status == 0 && largestKb < imgconv::kStoreSmallestBlockKb) status = imgconv::kStoreTooLittle;
  if (status == 0) return true;
  Complain("", "no extended memory for the image store: " + imgconv::StoreFailureReason(status) +
                   " (PC_XMS_KB)");
  return false;
}

int Converted(const std::string& input, const std::string& output, const korv::Status& converted,
              const imgconv::PictureStream* stream) {
  if (converted) return kSuccess;
  const korv::Error& failure = converted.GetError();
  const int cause = failure.cause;
  // The order of the tests matters: a store failure is recognised before the error code is looked
  // at, and a stream's own words win over the host's text for the same read error.
  if (imgconv::IsStoreFailure(failure)) {
    Complain(input, "the image store failed (" + failure.text + "); no output written");
  } else if (failure.code == pc::dos::kDiskReadError && stream != nullptr &&
             !stream->error().empty()) {
    Complain(input, stream->error());
  } else if (failure.code == pc::dos::kDiskReadError) {
    Complain(input,
             "cannot be read" + (cause == 0 ? "" : ": " + std::string(std::strerror(cause))));
  } else if (failure.code == pc::dos::kDiskWriteError) {
    Complain(output, WriteFailure(cause));
  } else {
    Complain(input + " -> " + output, "stopped: " + DosErrorText(failure.code));
  }
  return kRefused;
}

int Finish(TerminalUi& ui, korv::PendingOutput& pending, const std::string& output) {
  // The progress line goes first, so that a commit failure is not printed onto the end of it.
  ui.EndStatus();
  if (ui.refused()) return kRefused;  // the pending output goes with `pending`
  if (const korv::Status committed = pending.Commit(); !committed) {
    Complain(output, committed.GetError().text);
    return kRefused;
  }
  return kSuccess;
}

bool PlausibleSixRn(const std::string& path, const Descriptor& input,
                    std::unique_ptr<korv::codec::SixRnReader>& reader) {
  korv::Expected<std::unique_ptr<korv::codec::SixRnReader>> opened = OpenSixRn(input);
  if (!opened) {
    Complain(path, opened.GetError().text);
    return false;
  }
  // The reader is handed over before the faults are judged, so the caller's pointer is set even
  // when a malformed file makes this return false.
  reader = std::move(*opened);
  const korv::codec::SixRnFacts& f = reader->facts();
  std::string fault = f.fault;
  // A line needs at least one record, so 1 record for 65535 lines is refused here. The test runs
  // only when the reader found no fault itself, whose text would otherwise be replaced.
  if (fault.empty() && f.encoded() && f.width > 0 && f.records < f.height) {
    fault =
        std::to_string(f.records) + " records cannot make " + std::to_string(f.height) + " lines";
  }
  if (fault.empty()) return true;
  Complain(path, "malformed: " + fault);
  return false;
}

void WarnOddities(const std::string& path, const std::string& oddities) {
  if (!oddities.empty()) Complain(path, "warning: " + oddities + " (converted as imgconv does)");
}

int Delivered(int status) {
  // The delivery is checked whatever `status` is, and a failed delivery replaces it with kRefused.
  return pc::dos::ConsoleDelivered("6rntool") ? status : kRefused;
}

}  // namespace sixrntool
