/*
 * Loads the directories, recent files and pointer range that the rest of the run takes from
 * Settings. ReadUserFile must run before ReadLastFiles, which opens its list under the image path
 * set there; ReadDefaultsFile needs only the start directory. A missing last-files list is
 * tolerated, but a missing user file or a short defaults file ends the program.
 */
#include "imgconv/program/configuration_files.h"

#include <array>
#include <string>

#include "base/byte_order.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"

namespace imgconv {
namespace {

constexpr int kUserFileLines = 8;
constexpr size_t kImageDirectoryColumn = 14;
constexpr size_t kProgramDirectoryColumn = 11;
constexpr uint32_t kDefaultsRecordSize = 303;
constexpr uint32_t kPointerRangeOffset = 184;

// Columns count from 1, so column 14 starts at index 13. A line of 13 characters or fewer gives an
// empty string; the size check also keeps substr from throwing on still shorter lines.
std::string FromColumn(const std::string& line, size_t column) {
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// A bare drive ("D:") becomes its root ("D:\").
void FixDrive(Path& directory) {
  if (!directory.empty() && directory[directory.size() - 1] == ':') directory += '\\';
}

[[noreturn]] void UserFileMissing(Settings& settings) {
  if (settings.pointingDevice == kPointingMouse) SetUpMouse(settings);
  SetUpScreen(settings, 0);
  pc::dos::ConsoleClear();
  pc::dos::ConsoleSetCursor(9, 3);
  pc::dos::ConsoleWrite("The file USRFL.ZEL is missing from " + settings.startDirectory.str() +
                        ". This program can not continue");
  pc::dos::ConsoleSetCursor(10, 3);
  pc::dos::ConsoleWriteLine("without USRFL.ZEL. Check the installation procedure for " +
                            settings.productName.str() + ".");
  // A copy, so that the stored directory stays as it is. In DOS a bare "D:" means the drive's
  // current directory, not its root.
  Path back = settings.startDirectory;
  FixDrive(back);
  pc::dos::ChangeDirectory(back);
  pc::dos::Terminate(kExitUserFileMissing);
}

}  // namespace

void ReadUserFile(Settings& settings) {
  pc::dos::TextFile file;
  if (file.Open(settings.startDirectory.str() + "\\usrfl.zel") != pc::dos::kOk)
    UserFileMissing(settings);
  std::array<std::string, kUserFileLines> lines;
  for (std::string& line : lines) {
    // Lines past an early end of file stay empty, and a directory taken from one is empty too.
    if (!file.ReadLine(line)) break;
  }
  file.Close();
  settings.imageDirectory = FromColumn(lines[2], kImageDirectoryColumn);
  settings.programDirectory = FromColumn(lines[3], kProgramDirectoryColumn);
  // The paths are joined before FixDrive runs: "D:" becomes "D:\" here. Fixing the directory first
  // would put two backslashes in the path.
  settings.imagePath = settings.imageDirectory.str() + "\\";
  settings.programPath = settings.programDirectory.str() + "\\";
  FixDrive(settings.imageDirectory);
  FixDrive(settings.programDirectory);
  settings.commandInterpreterPath = settings.programPath.str() + "command.com";
}

void ReadLastFiles(Settings& settings) {
  pc::dos::TextFile file;
  if (file.Open(settings.imagePath.str() + "lastfl") != pc::dos::kOk) {
    for (int slot = 1; slot <= 7; ++slot) settings.lastFiles[slot - 1] = "";
    return;
  }
  // Line 1 goes to slot 2 and line 2 to slot 1; lines 3 to 9 to their own.
  constexpr int kSlotOfLine[] = {2, 1, 3, 4, 5, 6, 7, 8, 9};
  std::string line;
  for (int slot : kSlotOfLine) {
    // A list that ends early leaves the remaining slots as they were.
    if (!file.ReadLine(line)) break;
    settings.lastFiles[slot - 1] = line;
  }
}

void ReadDefaultsFile(Settings& settings) {
  pc::dos::Handle file = -1;
  if (int status = pc::dos::Open(settings.startDirectory.str() + "\\defaults.zel",
                                 pc::dos::Access::kRead, file);
      status != pc::dos::kOk) {
    pc::dos::IoErrorStop(status);
  }
  std::array<uint8_t, kDefaultsRecordSize> record{};
  uint32_t read = 0;
  int status = pc::dos::Read(file, record.data(), kDefaultsRecordSize, read);
  // Closed before the status is looked at, so a failed read does not leave the handle open.
  pc::dos::Close(file);
  if (status != pc::dos::kOk) pc::dos::IoErrorStop(status);
  if (read < kDefaultsRecordSize) pc::dos::IoErrorStop(pc::dos::kDiskReadError);
  settings.pointerRange = korv::ReadLe16(record.data() + kPointerRangeOffset);
}

}  // namespace imgconv
