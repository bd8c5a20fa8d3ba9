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
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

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

// What a run made, removed again unless the run is kept: a failed run
// leaves the file system as it found it, and the next run can begin anew.
class MadeByThisRun {
 public:
  MadeByThisRun() = default;
  MadeByThisRun(const MadeByThisRun&) = delete;
  MadeByThisRun& operator=(const MadeByThisRun&) = delete;
  ~MadeByThisRun() {
    if (kept_) return;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (it->isFolder) {
        rmdir(it->path.c_str());  // only when empty: nothing another put there goes
      } else {
        unlink(it->path.c_str());
      }
    }
  }
  void Folder(const fs::path& path) { made_.push_back({path, true}); }
  void File(const fs::path& path) { made_.push_back({path, false}); }
  void Keep() { kept_ = true; }

 private:
  struct Entry {
    fs::path path;
    bool isFolder;
  };
  std::vector<Entry> made_;
  bool kept_ = false;
};

// The folder and whichever of its parents are missing.
bool MakeFolders(const fs::path& folder, MadeByThisRun& made) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    std::fprintf(stderr, "korv-setup: cannot make the folder %s (something else has its name)\n",
                 folder.c_str());
    return false;
  }
  if (errno == ENOENT && folder.has_relative_path() && !MakeFolders(folder.parent_path(), made)) {
    return false;
  }
  if (mkdir(folder.c_str(), 0777) != 0) {
    std::fprintf(stderr, "korv-setup: cannot make the folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return false;
  }
  made.Folder(folder);
  return true;
}

// Written as a new file only: nothing already there is ever replaced.
bool WriteNewFile(const fs::path& path, const std::string& contents, mode_t mode,
                  MadeByThisRun& made) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) made.File(path);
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
  }
  return ok;
}

// The folder DIR names, as the file system finds it: the deepest part of
// it that exists resolved by the kernel (symbolic links followed before
// any ".." after them), the rest, which names nothing yet, put after it.
std::optional<fs::path> FolderNamed(const std::string& given) {
  std::string path = given;
  if (path[0] != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) {
      std::fprintf(stderr, "korv-setup: the current folder cannot be found: %s\n",
                   std::strerror(errno));
      return std::nullopt;
    }
    path = std::string(here) + "/" + path;
  }
  fs::path rest;
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) != nullptr) {
      const fs::path folder = (fs::path(real) / rest).lexically_normal();
      return folder.has_filename() ? folder : folder.parent_path();
    }
    struct stat link;
    if (errno == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::fprintf(stderr, "korv-setup: %s: is a symbolic link to nothing; name a new folder\n",
                   rest.empty() ? given.c_str() : path.c_str());
      return std::nullopt;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      std::fprintf(stderr, "korv-setup: %s: cannot be reached: %s\n", given.c_str(),
                   std::strerror(errno));
      return std::nullopt;
    }
    const size_t slash = path.rfind('/');
    rest = rest.empty() ? fs::path(path.substr(slash + 1)) : path.substr(slash + 1) / rest;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

}  // namespace

int Main(const std::vector<std::string>& arguments, const std::function<bool()>& delivered) {
  // This run's wiring: none. korv-setup runs on the host alone, without the
  // stand-in PC.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kHelp, stdout);
    return delivered() ? kMade : kRefused;
  }
  if (arguments.size() != 1 || arguments[0].empty()) {
    std::fputs("usage: korv-setup DIR (korv-setup --help tells more)\n", stderr);
    return kUsage;
  }
  const std::optional<fs::path> found = FolderNamed(arguments[0]);
  if (!found) return kRefused;
  const fs::path& root = *found;
  // PC_DRIVES separates its drives with ';': the start line would map
  // only the part before it.
  if (root.string().find(';') != std::string::npos) {
    std::fprintf(stderr,
                 "korv-setup: %s: a ';' cannot be in a drive's folder (PC_DRIVES ends the "
                 "drive there); name another folder\n",
                 root.c_str());
    return kRefused;
  }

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
  MadeByThisRun made;
  for (const char* folder : {"WORK", "IMAGES", "KORV"}) {
    if (!MakeFolders(root / folder, made)) return kRefused;
  }
  std::string report =
      "korv-setup: made an installation of imgconv in " + root.string() + ", its drive C:\n";
  auto line = [&report](const std::string& left, const std::string& right) {
    char text[256];
    std::snprintf(text, sizeof text, "  %-21s ", left.c_str());
    report += text + right + "\n";
  };
  for (const InstalledFile& file : files) {
    if (!WriteNewFile(root / file.folder / file.name, file.contents, file.mode, made)) {
      return kRefused;
    }
    line(std::string("C:\\") + file.folder + "\\" + file.name, file.what);
  }
  line("C:\\IMAGES\\", "the pictures (TGA, 6RN) imgconv converts");
  report += "Put a picture in " + (root / "IMAGES").string() +
            " (PIC.TGA, say), then start imgconv with:\n";
  report += "  cd " + ShellQuoted(root / "WORK") +
            " && PC_DRIVES=" + ShellQuoted("C=" + root.string()) + " DISPLAYCFG=SVGA " +
            ShellQuoted(ImgconvBinary()) + "\n";
  // An installation whose start line was lost is no use: it goes as well.
  std::fputs(report.c_str(), stdout);
  if (!delivered()) return kRefused;
  made.Keep();
  return kMade;
}

}  // namespace korv_setup
