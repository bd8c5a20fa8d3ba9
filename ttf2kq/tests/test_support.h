// Files in a scratch folder, and runs of ttf2kq in this process (through
// pc::dos::RunProgram, which turns an exit into a return) or as the built
// program.
#pragma once

#include <string>
#include <vector>

#include "ttf2kq/tests/font_builder.h"

namespace ttf2kq::testing {

// A fresh folder for one test, without "." in its path (ttf2kq looks for
// "." anywhere in a name), removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& path);

struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output
};

// ttf2kq in this process, with standard output captured.
RunResult RunInProcess(const std::vector<std::string>& words);
// The built program, started in `folder`.
RunResult RunProgram(const std::string& folder, const std::vector<std::string>& words);

}  // namespace ttf2kq::testing
