/*
 * Gives tests a folder of their own, whole-file reads and writes, and two ways to run the
 * converter. Both runs return an exit code with the output text, so the same checks suit either. A
 * typical test writes a font into the folder, runs the program there and reads the result back
 * before the folder object goes out of scope and deletes it.
 */
#include "ttf2kq/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/tests/run_program.h"
#include "pc/dos/dos.h"
#include "ttf2kq/ttf2kq.h"

namespace ttf2kq::testing {

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string.
  std::string pattern = "/tmp/ttf2kqXXXXXX";
  path_ = mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
  std::filesystem::remove_all(path_);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunInProcess(const std::vector<std::string>& words) {
  RunResult result;
  ::testing::internal::CaptureStdout();
  result.exitCode = pc::dos::RunProgram([&] { return Ttf2kqMain(words); });
  // Text still buffered by stdio has to be written out while the capture is on.
  fflush(stdout);
  result.output = ::testing::internal::GetCapturedStdout();
  return result;
}

RunResult RunProgram(const std::string& folder, const std::vector<std::string>& words) {
  // The cd makes relative names resolve in the folder, and the quotes keep spaces and backslashes
  // from the shell.
  std::string command = "cd '" + folder + "' && '" KORV_BIN "/ttf2kq'";
  for (const std::string& word : words) command += " '" + word + "'";
  const korv::testing::CommandLineRun run = korv::testing::RunCommandLine(command);
  RunResult result;
  result.exitCode = run.status;
  result.output = run.output;
  return result;
}

}  // namespace ttf2kq::testing
