// An output file written under a temporary name in the folder of its final
// name and renamed into place only when it is complete, so a refused or
// failed conversion neither leaves a partial file behind nor destroys an
// older file of that name. Ctrl-C, a hang-up or a kill removes it too.
#pragma once

#include <string>

namespace sixrntool {

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { Discard(); }

  // Creates the empty temporary file beside `finalPath` (a host path).
  // False with `error` set when that folder cannot take it or `finalPath`
  // is a folder.
  bool Begin(const std::string& finalPath, std::string& error);
  const std::string& temporaryPath() const { return temporaryPath_; }
  // Puts the file in place under its final name.
  bool Commit(std::string& error);
  // Removes the temporary file, if it is still there.
  void Discard();

 private:
  std::string finalPath_;
  std::string temporaryPath_;
};

}  // namespace sixrntool
