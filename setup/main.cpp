// korv-setup: a personal installation of imgconv.
#include <csignal>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "setup/korv_setup.h"

int main(int argc, char** argv) {
  // Closed standard streams are opened on /dev/null before any file of the
  // installation is, so what is printed never lands in one of them.
  pc::dos::OpenStandardStreams();
  std::signal(SIGPIPE, SIG_IGN);
  // The start line is the answer a user copies: a standard output that
  // lost it fails the run.
  return korv_setup::Main(std::vector<std::string>(argv + 1, argv + argc),
                          [] { return pc::dos::ConsoleDelivered("korv-setup"); });
}
