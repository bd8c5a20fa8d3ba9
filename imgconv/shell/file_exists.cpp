#include "imgconv/shell/file_exists.h"

#include <array>
#include <string>

#include "imgconv/shell/message_boxes.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"

namespace imgconv {

bool FileExists(std::string_view name, bool showBox) {
  const Path path = name;
  pc::dos::Search search;
  if (search.First(path, pc::dos::kArchive) == pc::dos::kOk) return true;
  if (showBox) {
    const std::array<MessageLine, 2> lines = {"FILE NOT FOUND",
                                              MessageLine(path.str() + " not found")};
    MessageBox(int16_t(settings.messageBoxColumn), int16_t(settings.messageBoxRow), 1, lines);
  }
  return false;
}

}  // namespace imgconv
