// An output file that never leaves a partial file behind nor destroys an
// older file of its name before the new one is complete. A regular file (or
// a name not yet taken) is written aside, in the folder of its final name,
// and moved into place by Commit (linked in where the name is free, renamed
// over an older file), keeping the older file's permissions and the link
// that named it. The file written aside has no name at all where
// the file system allows it (O_TMPFILE), so even a kill leaves nothing;
// elsewhere it has a dot name that a later run needing such a name in that
// folder recognises and removes, and Ctrl-C, a hang-up or a termination
// signal removes it at once. Only then is the folder read: where the file
// aside needs no name, a folder of many files costs nothing more.
// A pipe, FIFO, terminal or other device is written into directly, through
// one descriptor opened write-only (the program's own standard output or
// error when the name leads there): it is never replaced, and a reader that
// goes away is a failed write, not a wait for ever.
#pragma once

#include <sys/stat.h>

#include <string>

#include "base/expected.h"

namespace korv {

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { Discard(); }

  // Prepares the output `finalPath` (a host path) for `program`, whose
  // name marks the temporaries it may leave. An Error when the folder
  // cannot take it or `finalPath` is a folder, its text to be shown after
  // the file's name ("is a folder").
  // `nameless` false asks for a file aside with a name in that folder even
  // where one without a name could be made.
  Status Begin(const std::string& program, const std::string& finalPath, bool nameless = true);
  // Prepares the program's standard output as the output, whatever it is
  // (a pipe, a terminal, a file the shell opened): written into directly,
  // never replaced. An Error when it is not open for writing.
  Status BeginStandardOutput();
  // The descriptor to write through: the file aside (open for reading and
  // writing) or the device (write-only). It stays this object's.
  int descriptor() const { return fd_; }
  // A host path of the file aside or the device, for those who open it by
  // a name.
  const std::string& writtenPath() const { return writtenPath_; }
  // True when the output is a device or FIFO written into directly.
  bool direct() const { return direct_; }
  // Puts the file in place under its final name; an Error when that fails
  // (the file aside is gone then).
  Status Commit();
  // Gives up the file aside, if it is still there.
  void Discard();

 private:
  Status BeginDirect(const std::string& finalPath, const struct stat& device);
  void WriteDirectlyTo(int fd);
  bool BeginUnnamed(const std::string& folder);
  Status BeginNamed(const std::string& folder);
  std::string AsideName(const std::string& folder, int attempt) const;

  std::string program_;
  std::string finalPath_;
  std::string writtenPath_;
  std::string namedPath_;  // the dot name, while one exists
  int fd_ = -1;            // what is written: the file aside or the device
  bool unnamed_ = false;   // the file aside has no name yet
  bool direct_ = false;
  bool keepMode_ = false;  // an older file's permissions go to the new one
  unsigned mode_ = 0;
};

}  // namespace korv
