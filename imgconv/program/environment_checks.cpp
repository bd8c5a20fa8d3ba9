/*
 * Interprets three environment variables, an unset one counting as empty. ZEL and DISPLAYCFG are
 * compared in upper case, CHKMEM as it stands. Only an unaccepted DISPLAYCFG ends the program; the
 * other two fall back to a default behaviour.
 */
#include "imgconv/program/environment_checks.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "imgconv/exit_statuses.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"

namespace imgconv {
namespace {

std::string UpperCaseEnv(const char* name) {
  std::string value = pc::dos::GetEnv(name).value_or("");
  // toupper is undefined for most negative values, so characters above 127 must arrive as unsigned
  // char.
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return value;
}

}  // namespace

uint16_t ReadZelVariable(Settings& settings) {
  const std::string zel = UpperCaseEnv("ZEL");
  const auto has = [&](std::string_view word) { return zel.find(word) != std::string::npos; };
  uint16_t device = kPointingMouse;
  settings.tabletPort = 1;
  if (has("T510C")) device = kPointingTablet;
  if (has("MOUSE")) device = kPointingMouse;
  const char* ports[] = {"TCOM1", "TCOM2", "TCOM3", "TCOM4"};
  // The highest port named wins: TCOM1 and TCOM3 together give 3.
  for (uint8_t port = 1; port <= 4; ++port) {
    if (has(ports[port - 1])) settings.tabletPort = port;
  }
  // Derived only now, from the final port number.
  settings.tabletPorts = TabletPortsOf(settings.tabletPort);
  return device;
}

void CheckDisplayCfg(Settings& settings) {
  settings.screenWidth = 640;
  settings.screenHeight = 480;
  const std::string display = UpperCaseEnv("DISPLAYCFG");
  // The whole value must match, unlike the word search in ZEL, so a trailing space is refused.
  if (display == "SVGA" || display == "SVGA24") return;
  pc::dos::ConsoleClear();
  pc::dos::ConsoleWriteLine("The environmental variable DISPLAYCFG is not set correctly");
  pc::dos::ConsoleWriteLine("The allowable values for DISPLAYCFG are SVGA and SVGA24.");
  pc::dos::ConsoleWriteLine("System halted, check your installation procedure.");
  pc::dos::Terminate(kExitDisplayCfgNotSet);
}

void ApplyChkMem() {
  if (pc::dos::GetEnv("CHKMEM").value_or("") != "ON") pc::dos::SetCtrlBreakCheck(false);
}

}  // namespace imgconv
