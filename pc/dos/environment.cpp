// The environment block. DOS keeps variable names in upper case; a Linux
// shell may not, so a name set in another case is found too.
#include <strings.h>

#include <cstdlib>

#include "pc/dos/dos.h"

extern char** environ;

namespace pc::dos {

std::optional<std::string> GetEnv(std::string_view name) {
  std::string key(name);
  if (const char* value = std::getenv(key.c_str())) return std::string(value);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    size_t equals = text.find('=');
    if (equals == key.size() && strncasecmp(text.data(), key.c_str(), key.size()) == 0) {
      return std::string(text.substr(equals + 1));
    }
  }
  return std::nullopt;
}

}  // namespace pc::dos
