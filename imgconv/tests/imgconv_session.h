// A DOS drive C: of imgconv's own for running the real program: the start
// folder C:\WORK with USRFL.ZEL, DEFAULTS.ZEL and a stand-in s.exe, the
// image folder C:\IMAGES, and the program folder C:\KORV with a stand-in
// kovremat.com. The stand-ins write what they are into C:\WORK\log.txt.
// Snapshots are read back as palette indices, so they compare with what
// the kit draws in process for the same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/tests/run_program.h"
#include "imgconv/tests/shell_fixture.h"
#include "imgconv/tests/test_images.h"

namespace imgconv::testing {

// A screen picture as palette indices of the form screen, row by row.
struct Indexed {
  std::vector<uint32_t> pixels;  // 640 x 480; 0xFF for a colour not in the palette
};

// The drive's folders under `root`, with the files a user's installation
// holds.
class ImgconvDrive {
 public:
  explicit ImgconvDrive(const std::string& root);

  // What imgconv runs with: headless, the drive mapped, SVGA, a script (if
  // any), a snapshot at the end, and nothing of the caller's suite settings.
  std::vector<std::string> Environment(const std::string& scriptPath) const;

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string WorkPath(const std::string& name) const { return root_ + "/C/WORK/" + name; }
  std::string ImagePath(const std::string& name) const { return root_ + "/C/IMAGES/" + name; }
  std::string ProgramPath(const std::string& name) const { return root_ + "/C/KORV/" + name; }

  void Image(const std::string& name, const Picture& picture);
  std::vector<uint8_t> ImageFile(const std::string& name) const;
  bool HasImage(const std::string& name) const;
  // What the stand-ins wrote, a line each.
  std::string ReadLog() const;

 private:
  std::string root_;
};

class ImgconvSession : public ShellTest, public ImgconvDrive {
 protected:
  ImgconvSession() : ImgconvDrive(TempDir()) {}
  void SetUp() override;

  // imgconv run in C:\WORK with `script` as its input; `environment` and
  // `prefix` as for korv::testing::RunProgram, after the session's own
  // settings.
  korv::testing::ProgramRun Run(const std::string& script,
                                const std::vector<std::string>& arguments = {},
                                const std::vector<std::string>& environment = {},
                                const std::string& prefix = "");

  // A PNG under Path(name).
  Indexed Snap(const std::string& name);
  std::vector<uint32_t> Region(const Indexed& screen, Area area) const;
  // The pixels of `length` text cells from (column, row).
  static Area TextArea(int column, int row, size_t length);
  // The text at its cell as DrawTextAt puts it, in `colour` on `background`.
  void ExpectText(const Indexed& screen, int column, int row, std::string_view text,
                  uint32_t colour, uint32_t background);
};

}  // namespace imgconv::testing
