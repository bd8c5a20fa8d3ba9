// An output file that never leaves a partial file behind nor destroys an
// older file of its name before the new one is complete. A regular file (or
// a name not yet taken) is written aside, in the folder of its final name,
// and moved into place by Commit, keeping the older file's permissions and
// the link that named it. The file written aside has no name at all where
// the file system allows it (O_TMPFILE), so even a kill leaves nothing;
// elsewhere it has a dot name that the program's next run in that folder
// recognises and removes, and Ctrl-C, a hang-up or a termination signal
// removes it at once. A device or FIFO is written into directly: it is
// never replaced.
#pragma once

#include <string>

namespace korv {

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { Discard(); }

  // Prepares the output `finalPath` (a host path) for `program`, whose
  // name marks the temporaries it may leave. False with `error` set when
  // the folder cannot take it or `finalPath` is a folder.
  // `nameless` false asks for a file aside with a name in that folder, for
  // writers that cannot open /proc/self/fd.
  bool Begin(const std::string& program, const std::string& finalPath, std::string& error,
             bool nameless = true);
  // The host path to open and write (truncating): the file aside, or the
  // device itself.
  const std::string& writtenPath() const { return writtenPath_; }
  // True when the output is a device or FIFO written into directly.
  bool direct() const { return direct_; }
  // Puts the file in place under its final name; false with `error` set
  // when that fails (the file aside is gone then).
  bool Commit(std::string& error);
  // Gives up the file aside, if it is still there.
  void Discard();

 private:
  bool BeginDirect(const std::string& finalPath, std::string& error);
  bool BeginUnnamed(const std::string& folder);
  bool BeginNamed(const std::string& folder, std::string& error);
  std::string AsideName(const std::string& folder, int attempt) const;

  std::string program_;
  std::string finalPath_;
  std::string writtenPath_;
  std::string namedPath_;  // the dot name, while one exists
  int unnamedFd_ = -1;     // the file without a name
  int directFd_ = -1;      // the device written into
  bool direct_ = false;
  bool keepMode_ = false;  // an older file's permissions go to the new one
  unsigned mode_ = 0;
};

}  // namespace korv
