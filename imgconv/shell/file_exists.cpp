/*
 * Looks up DOS names through the pc::dos layer: one check searches for the name and can raise a
 * message box, the other compares the host files behind two names.
 */
#include "imgconv/shell/file_exists.h"

#include <sys/stat.h>

#include <array>
#include <string>

#include "imgconv/shell/message_boxes.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"

namespace imgconv {

bool FileExists(Settings& settings, std::string_view name, bool showBox) {
  const Path path = name;
  pc::dos::Search search;
  if (search.First(path, pc::dos::kArchive) == pc::dos::kOk) return true;
  if (showBox) {
    const std::array<MessageLine, 2> lines = {"FILE NOT FOUND",
                                              MessageLine(path.str() + " not found")};
    MessageBox(settings, int16_t(settings.messageBoxColumn), int16_t(settings.messageBoxRow), 1,
               lines);
  }
  return false;
}

bool SameFile(std::string_view first, std::string_view second) {
  std::string firstHost, secondHost;
  struct stat a, b;
  // The order matters: each stat needs its host path filled in first, and the comparison needs
  // both results. A path that fails or a missing file gives false.
  return pc::dos::HostPath(first, firstHost) == pc::dos::kOk &&
         pc::dos::HostPath(second, secondHost) == pc::dos::kOk &&
         stat(firstHost.c_str(), &a) == 0 && stat(secondHost.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace imgconv
