#include "setup/korv_setup.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace korv_setup {
namespace {

namespace fs = std::filesystem;

constexpr char kHelp[] =
    "usage: korv-setup DIR\n"
    "Makes DIR a DOS drive C: for imgconv: C:\\WORK (the start folder) with USRFL.ZEL,\n"
    "DEFAULTS.ZEL and a stand-in s.exe, C:\\IMAGES for the pictures, C:\\KORV with a\n"
    "stand-in kovremat.com. Refuses a DIR that holds an installation already.\n"
    "Prints the line that starts imgconv on it.\n"
    "Exit status: 0 made, 1 refused or not written (the cause on standard error), 2 usage.\n";

// USRFL.ZEL: the image directory from column 14 of line 3, the program
// directory from column 11 of line 4; the other lines belong to the
// product's other programs. DOS lines end in CR LF.
constexpr char kUserFile[] =
    "KORV user file\r\n"
    "station 1\r\n"
    "Images     : C:\\IMAGES\r\n"
    "Programs: C:\\KORV\r\n"
    "-\r\n-\r\n-\r\n-\r\n";

// DEFAULTS.ZEL: one 303-byte record; the 16-bit word at offset 184 is the
// mouse driver's pointer range.
constexpr size_t kDefaultsSize = 303;
constexpr size_t kPointerRangeOffset = 184;
constexpr uint16_t kPointerRange = 1000;

std::string DefaultsRecord() {
  std::string record(kDefaultsSize, '\0');
  record[kPointerRangeOffset] = char(kPointerRange & 0xFF);
  record[kPointerRangeOffset + 1] = char(kPointerRange >> 8);
  return record;
}

// The programs imgconv starts are not part of the suite: harmless
// stand-ins that say what they are.
constexpr char kKovrematStandIn[] =
    "#!/bin/sh\n"
    "echo \"kovremat.com: (stand-in) started by imgconv at start-up\"\n";
constexpr char kSExeStandIn[] =
    "#!/bin/sh\n"
    "echo \"s.exe: (stand-in) imgconv handed over with \\\"$*\\\"\"\n";

struct InstalledFile {
  const char* folder;  // under the drive
  const char* name;
  std::string contents;
  mode_t mode;
  const char* what;
};

// The name as a shell reads it back, whatever it holds.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// imgconv beside this program's binary.
std::string ImgconvBinary() {
  char self[PATH_MAX + 1] = {};
  const ssize_t n = readlink("/proc/self/exe", self, PATH_MAX);
  if (n <= 0) return "imgconv";
  return (fs::path(std::string(self, size_t(n))).parent_path() / "imgconv").string();
}

// An entry of `folder` whose name equals `name` without regard to case, as
// imgconv's DOS paths would find it.
std::optional<fs::path> FoundWithoutCase(const fs::path& folder, const std::string& name) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (strcasecmp(it->path().filename().c_str(), name.c_str()) == 0) return it->path();
  }
  return std::nullopt;
}

bool MakeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) {
    std::fprintf(stderr, "korv-setup: cannot make the folder %s%s%s\n", folder.c_str(),
                 error ? ": " : " (something else has its name)",
                 error ? error.message().c_str() : "");
    return false;
  }
  return true;
}

// Written as a new file only: nothing already there is ever replaced.
bool WriteNewFile(const fs::path& path, const std::string& contents, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  bool ok = fd >= 0;
  for (size_t written = 0; ok && written < contents.size();) {
    const ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    ok = n > 0;
    if (ok) written += size_t(n);
  }
  const int savedErrno = errno;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "korv-setup: cannot write %s: %s\n", path.c_str(),
                 std::strerror(savedErrno ? savedErrno : errno));
    if (fd >= 0) unlink(path.c_str());
  }
  return ok;
}

}  // namespace

int Main(const std::vector<std::string>& arguments) {
  // This run's wiring: none. korv-setup runs on the host alone, without the
  // stand-in PC.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kHelp, stdout);
    return kMade;
  }
  if (arguments.size() != 1 || arguments[0].empty()) {
    std::fputs("usage: korv-setup DIR (korv-setup --help tells more)\n", stderr);
    return kUsage;
  }
  std::error_code error;
  const fs::path drive = fs::absolute(arguments[0], error).lexically_normal();
  const fs::path root = drive.has_filename() ? drive : drive.parent_path();

  const InstalledFile files[] = {
      {"WORK", "USRFL.ZEL", kUserFile, 0644, "where the images and the programs are"},
      {"WORK", "DEFAULTS.ZEL", DefaultsRecord(), 0644, "the mouse's pointer range"},
      {"WORK", "s.exe", kSExeStandIn, 0755, "stand-in for the program imgconv hands over to"},
      {"KORV", "kovremat.com", kKovrematStandIn, 0755, "stand-in for the program run at start"},
  };
  // An installation there already, or part of one, stays as it is.
  for (const InstalledFile& file : files) {
    const std::optional<fs::path> folder = FoundWithoutCase(root, file.folder);
    if (!folder) continue;
    if (std::optional<fs::path> found = FoundWithoutCase(*folder, file.name)) {
      std::fprintf(stderr, "korv-setup: %s holds an installation already (%s); nothing written\n",
                   root.c_str(), found->c_str());
      return kRefused;
    }
  }
  for (const char* folder : {"WORK", "IMAGES", "KORV"}) {
    if (!MakeFolder(root / folder)) return kRefused;
  }
  std::printf("korv-setup: made an installation of imgconv in %s, its drive C:\n", root.c_str());
  for (const InstalledFile& file : files) {
    if (!WriteNewFile(root / file.folder / file.name, file.contents, file.mode)) return kRefused;
    const std::string dosName = std::string("C:\\") + file.folder + "\\" + file.name;
    std::printf("  %-21s %s\n", dosName.c_str(), file.what);
  }
  std::printf("  %-21s %s\n", "C:\\IMAGES\\", "the pictures (TGA, 6RN) imgconv converts");
  std::printf("Put a picture in %s (PIC.TGA, say), then start imgconv with:\n",
              (root / "IMAGES").c_str());
  std::printf("  cd %s && PC_DRIVES=%s DISPLAYCFG=SVGA %s\n", ShellQuoted(root / "WORK").c_str(),
              ShellQuoted("C=" + root.string()).c_str(), ShellQuoted(ImgconvBinary()).c_str());
  return kMade;
}

}  // namespace korv_setup
