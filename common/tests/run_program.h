// Runs a built program of the suite as a user would, with its environment,
// standard input from /dev/null, and collects what it printed and its exit
// status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/tests/command_line.h"

namespace korv::testing {

struct ProgramRun {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// A prefix for RunProgram that bounds a run as a reviewer would: 20 seconds,
// and 1 GB of address space except under the address and thread sanitizers,
// which reserve far more than they use.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr char kBounded[] = "timeout 20 ";
#else
inline constexpr char kBounded[] = "ulimit -v 1000000; timeout 20 ";
#endif

// `environment`: "NAME=value" to set, "-NAME" to remove. The program runs in
// `folder`, after the shell words of `prefix` (kBounded).
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::filesystem::path& folder, const std::string& prefix = "") {
  std::string command = "cd " + Quoted(folder.string()) + " && " + prefix + "env";
  for (const std::string& e : environment) {
    if (e[0] == '-') command += " -u " + Quoted(e.substr(1));  // env takes these first
  }
  for (const std::string& e : environment) {
    if (e[0] != '-') command += " " + Quoted(e);
  }
  command += " " + Quoted(std::string(KORV_BIN) + "/" + program);
  for (const std::string& a : arguments) command += " " + Quoted(a);
  std::filesystem::path out = folder / ".stdout", err = folder / ".stderr";
  command += " </dev/null >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
  ProgramRun run;
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.output = ReadText(out);
  run.errors = ReadText(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace korv::testing
