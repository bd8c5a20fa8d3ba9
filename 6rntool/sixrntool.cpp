#include "6rntool/sixrntool.h"

#include <csignal>
#include <cstdio>

#include "6rntool/command_line.h"
#include "6rntool/run.h"
#include "6rntool/terminal_ui.h"
#include "6rntool/verbs.h"

namespace sixrntool {

int Main(const std::vector<std::string>& arguments) {
  // This run's wiring: none. No screen, ports, event pump, runner display
  // or console colours; a conversion's failure comes back to the verb,
  // which names it.
  // A reader that goes away makes a failed write, which is reported, rather
  // than the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  Command command;
  std::string problem;
  if (!ParseCommandLine(arguments, command, problem)) {
    Complain("", problem);
    std::fwrite(kSynopsis.data(), 1, kSynopsis.size(), stderr);
    return kUsageError;
  }
  switch (command.action) {
    case Action::kHelp:
      std::fwrite(kSynopsis.data(), 1, kSynopsis.size(), stdout);
      std::fwrite(kHelpDetails.data(), 1, kHelpDetails.size(), stdout);
      return Delivered(kSuccess);
    case Action::kEncode:
      return Encode(command);
    case Action::kDecode:
      return Decode(command);
    case Action::kInfo:
      return Info(command);
    case Action::kPng:
      return Png(command);
  }
  return kUsageError;
}

}  // namespace sixrntool
