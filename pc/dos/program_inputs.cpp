// The program's own inputs, so that the stand-in PC's outputs (the snapshot,
// the trace) never land on them, nor on the input script.
#include <sys/stat.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "pc/dos/dos.h"

namespace pc::dos {
namespace {

// Compares files by device and inode, so two spellings of a path, or a link and its target, count
// as one file. ProgramInputs resolves the program's DOS paths and checks them against the files
// named by PC_INPUT, PC_SNAPSHOT and PC_TRACE; a clash ends the program through Refuse. What it
// finds stays in the list behind Inputs(), which grows with each call until ForgetProgramInputs
// empties it. IsProgramInput asks that list about a host path.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::vector<FileIdentity>& Inputs() {
  static std::vector<FileIdentity> inputs;
  return inputs;
}

// A file that does not exist yet is no one's input.
bool Identify(const std::string& hostPath, FileIdentity& identity) {
  struct stat info;
  if (hostPath.empty() || stat(hostPath.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

std::string Setting(const char* name) {
  return GetEnv(name).value_or("");
}

[[noreturn]] void Refuse(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
  Terminate(kOwnInputStatus);
}

}  // namespace

void ProgramInputs(std::initializer_list<std::string_view> dosPaths) {
  // Holds this call's files with a label for the messages; Inputs() keeps bare identities across
  // calls.
  std::vector<std::pair<std::string, FileIdentity>> inputs;
  for (std::string_view dosPath : dosPaths) {
    std::string hostPath;
    FileIdentity identity;
    if (HostPath(dosPath, hostPath) == kOk && Identify(hostPath, identity)) {
      inputs.emplace_back(std::string(dosPath), identity);
      Inputs().push_back(identity);
    }
  }
  std::string script = Setting("PC_INPUT");
  FileIdentity scriptIdentity;
  // A PC_INPUT of "-" is not looked up as a file, and an unset one fails in Identify as an empty
  // path.
  bool scripted = script != "-" && Identify(script, scriptIdentity);
  for (const auto& [dosPath, identity] : inputs) {
    if (scripted && scriptIdentity == identity) {
      Refuse("PC_INPUT=" + script + " is the program's input " + dosPath +
             "; an input script is a file of its own");
    }
  }
  // Added only after the loop above, where the script would match itself and be refused.
  if (scripted) inputs.emplace_back("script PC_INPUT=" + script, scriptIdentity);
  std::string snapshot = Setting("PC_SNAPSHOT"), trace = Setting("PC_TRACE");
  FileIdentity snapshotIdentity, traceIdentity;
  bool snapshotExists = Identify(snapshot, snapshotIdentity);
  bool traceExists = Identify(trace, traceIdentity);
  for (const auto& [dosPath, identity] : inputs) {
    if (snapshotExists && snapshotIdentity == identity) {
      Refuse("PC_SNAPSHOT=" + snapshot + " would overwrite the program's input " + dosPath);
    }
    if (traceExists && traceIdentity == identity) {
      Refuse("PC_TRACE=" + trace + " would overwrite the program's input " + dosPath);
    }
  }
  // Equal names catch a file that does not exist yet: with both set to out.bin and no such file,
  // neither has an identity to compare. Identities catch two spellings of an existing file.
  if (!snapshot.empty() &&
      (snapshot == trace || (snapshotExists && traceExists && snapshotIdentity == traceIdentity))) {
    Refuse("PC_SNAPSHOT and PC_TRACE name the same file, " + snapshot);
  }
  if (scripted) Inputs().push_back(scriptIdentity);
}

bool IsProgramInput(const std::string& hostPath) {
  FileIdentity identity;
  if (!Identify(hostPath, identity)) return false;
  for (const FileIdentity& input : Inputs()) {
    if (input == identity) return true;
  }
  // PC_INPUT is read afresh, so the script counts even when the list is empty.
  std::string script = Setting("PC_INPUT");
  FileIdentity scriptIdentity;
  return script != "-" && Identify(script, scriptIdentity) && scriptIdentity == identity;
}

void ForgetProgramInputs() {
  Inputs().clear();
}

}  // namespace pc::dos
