// DOS path handling of the stand-in PC: the first line is PC_DRIVES, the
// first byte of the second picks the working directory, the rest is a DOS
// path (drive-relative, rooted, with "..", in any case). A path with a drive
// letter must come out inside that drive's folder.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "pc/dos/dos.h"

namespace {

// A small tree of the process's own: root/A/SUB/X, root/b, root/Mixed.Case.
const std::string& Root() {
  static const std::string root = [] {
    std::string r = ScratchFolder() + "/dos-path-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(r + "/A/SUB");
    for (const char* file : {"/A/SUB/X", "/b", "/Mixed.Case"}) {
      std::FILE* f = std::fopen((r + file).c_str(), "w");
      if (f) std::fclose(f);
    }
    return r;
  }();
  return root;
}

bool LiesUnder(const std::string& path, const std::string& root) {
  if (root == "/") return path.starts_with('/');
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

// The folder PC_DRIVES gives `letter`, as the DOS layer reads it: the first
// well-formed entry wins.
std::string MappedRoot(std::string_view drives, char letter) {
  while (!drives.empty()) {
    size_t end = drives.find(';');
    std::string_view entry = drives.substr(0, end);
    drives = end == std::string_view::npos ? std::string_view{} : drives.substr(end + 1);
    if (entry.size() >= 3 && entry[1] == '=' && std::toupper((unsigned char)entry[0]) == letter &&
        std::isalpha((unsigned char)entry[0])) {
      std::string root(entry.substr(2));
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      return root;
    }
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t first = input.find('\n');
  if (first == std::string_view::npos || first + 1 >= input.size()) return 0;
  std::string drives(input.substr(0, first));
  if (drives.find('\0') != std::string::npos) return 0;
  // "%" stands for the tree's root, so drives can be mapped onto it.
  for (size_t at; (at = drives.find('%')) != std::string::npos;) drives.replace(at, 1, Root());
  const char* folders[] = {"", "/A", "/A/SUB", "/missing"};
  std::string cwd = Root() + folders[uint8_t(input[first + 1]) % 4];
  std::string_view dosPath = input.substr(first + 2);
  if (dosPath.find('\0') != std::string_view::npos) return 0;

  // The fuzzer's own folder is put back at the end: its corpus and crash
  // files are named relative to it.
  static const std::string home = std::filesystem::current_path().string();
  setenv("PC_DRIVES", drives.c_str(), 1);
  if (chdir(cwd.c_str()) != 0 && chdir(Root().c_str()) != 0) return 0;
  std::string host;
  int status = pc::dos::HostPath(dosPath, host);
  pc::dos::CurrentDirectory();
  if (status == pc::dos::kOk && dosPath.size() >= 2 && dosPath[1] == ':' &&
      std::isalpha((unsigned char)dosPath[0])) {
    std::string root = MappedRoot(drives, char(std::toupper((unsigned char)dosPath[0])));
    // A drive mapped to a relative folder may start in the working
    // directory; only absolute roots are held to the rule.
    if (root.starts_with('/') && !LiesUnder(host, root)) __builtin_trap();
  }
  if (chdir(home.c_str()) != 0) __builtin_trap();
  return 0;
}
