/*
 * Lays out a throwaway DOS drive with stub programs, runs the real program in it and turns its PNG
 * snapshots back into palette indexes. The drive is built once, then each run writes its script,
 * clears what the last run logged and merges the test's settings over the defaults. Snapshots are
 * read after the run, and regions of them are compared pixel for pixel with text drawn by the kit
 * in this process. That comparison rests on one colour table, shared by all tests of the process.
 */
#include "imgconv/tests/imgconv_session.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "imgconv/shell/screen_setup.h"
#include "pc/gx/screen.h"
#include "pc/gx/tests/png_reader.h"

namespace imgconv::testing {
namespace {

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// What each colour of the form screen's palette becomes in a snapshot.
const std::map<std::array<uint8_t, 3>, uint32_t>& PaletteColours(const std::string& scratch) {
  // Filled once per process by drawing pixel x in colour x on row 0 and reading the snapshot back.
  // If the snapshot fails the table stays empty, and the next call draws again.
  static std::map<std::array<uint8_t, 3>, uint32_t> colours;
  if (!colours.empty()) return colours;
  for (uint32_t index = 0; index < 16; ++index) {
    pc::gx::DrawPixel(int16_t(index), 0, index);
  }
  pc::gx::Png png;
  if (pc::gx::screen::WriteSnapshot(scratch) && pc::gx::ReadPng(scratch, png)) {
    for (uint32_t index = 0; index < 16; ++index) colours[png.At(int(index), 0)] = index;
  }
  std::filesystem::remove(scratch);
  return colours;
}

}  // namespace

ImgconvDrive::ImgconvDrive(const std::string& root) : root_(root) {
  for (const char* folder : {"C/WORK", "C/IMAGES", "C/KORV"}) {
    std::filesystem::create_directories(root_ + "/" + folder);
  }
  // Columns 1 to 13 and 1 to 10 hold the labels of the product's other
  // programs; the directories follow.
  std::ofstream(WorkPath("USRFL.ZEL")) << "KORV user file\r\n"
                                       << "station 1\r\n"
                                       << "Images     : C:\\IMAGES\r\n"
                                       << "Programs: C:\\KORV\r\n"
                                       << "5\r\n6\r\n7\r\n8\r\n";
  // 303 bytes is long enough for the program; at 302 it stops with run-time error 100.
  std::vector<uint8_t> defaults(303);
  // 1000 is 0x3E8, so the bytes are 232 and then 3.
  defaults[184] = 1000 & 0xFF;  // the pointer range, little-endian
  defaults[185] = 1000 >> 8;
  WriteFile(WorkPath("DEFAULTS.ZEL"), defaults);
  // Both stubs append to a relative log.txt, so the order of the lines is the order in which they
  // ran.
  WriteScript(ProgramPath("kovremat.com"), "echo kovremat.com >> log.txt\n");
  WriteScript(WorkPath("s.exe"), "echo \"s.exe $*\" >> log.txt\n");
}

std::vector<std::string> ImgconvDrive::Environment(const std::string& scriptPath) const {
  // An entry with a leading minus takes that variable out, so a setting in the tester's own shell
  // does not reach the run.
  return {"PC_SCREEN=headless",
          "PC_DRIVES=C=" + root_ + "/C",
          "DISPLAYCFG=SVGA",
          scriptPath.empty() ? "-PC_INPUT" : "PC_INPUT=" + scriptPath,
          "PC_SNAPSHOT=" + Path("end.png"),
          "PC_XMS_KB=1024",
          "-ZEL",
          "-CHKEXEC",
          "-CHKMEM",
          "-USEVESA",
          "-PC_MOUSE",
          "-PC_TRACE",
          "-PC_MACHINE"};
}

void ImgconvSession::SetUp() {
  ShellTest::SetUp();
  // Must follow the base set-up, as it draws on the screen and reads it back.
  PaletteColours(Path("palette.png"));
}

korv::testing::ProgramRun ImgconvSession::Run(const std::string& script,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment,
                                              const std::string& prefix) {
  std::ofstream(Path("script.txt")) << script;
  // The stubs append, so an old log would mix two runs. Images stay: a test that runs twice
  // removes its own outputs.
  std::filesystem::remove(WorkPath("log.txt"));
  std::filesystem::remove(Path("end.png"));
  std::vector<std::string> all = Environment(Path("script.txt"));
  for (const std::string& e : environment) {
    // A later setting of the same name wins; a removal takes the setting out.
    const std::string name = e[0] == '-' ? e.substr(1) : e.substr(0, e.find('='));
    // DISPLAYCFG=VGA drops DISPLAYCFG=SVGA, and PC_MOUSE=none drops -PC_MOUSE. The "=" in the
    // prefix spares longer names that begin alike.
    std::erase_if(
        all, [&](const std::string& s) { return s.starts_with(name + "=") || s == "-" + name; });
    all.push_back(e);
  }
  return korv::testing::RunProgram("imgconv", arguments, all, WorkPath(""), prefix);
}

void ImgconvDrive::Image(const std::string& name, const Picture& picture) {
  WriteFile(ImagePath(name), MakeTga(picture));
}

std::vector<uint8_t> ImgconvDrive::ImageFile(const std::string& name) const {
  return ReadFile(ImagePath(name));
}

bool ImgconvDrive::HasImage(const std::string& name) const {
  return std::filesystem::exists(ImagePath(name));
}

std::string ImgconvDrive::ReadLog() const {
  return korv::testing::ReadText(WorkPath("log.txt"));
}

Indexed ImgconvSession::Snap(const std::string& name) {
  Indexed screen;
  pc::gx::Png png;
  EXPECT_TRUE(pc::gx::ReadPng(Path(name), png)) << name;
  // A picture of another size comes back without pixels, and Region then returns nothing.
  if (png.width != 640 || png.height != 480) return screen;
  const auto& colours = PaletteColours(Path("palette.png"));
  screen.pixels.reserve(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      auto found = colours.find(png.At(x, y));
      // 0xFF lies outside the indexes 0 to 15, so a colour not in the palette matches no expected
      // pixel.
      screen.pixels.push_back(found == colours.end() ? 0xFF : found->second);
    }
  }
  return screen;
}

std::vector<uint32_t> ImgconvSession::Region(const Indexed& screen, Area area) const {
  std::vector<uint32_t> pixels;
  if (screen.pixels.empty()) return pixels;
  // Both corners are included, and the area must lie within the 640 by 480 screen.
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) pixels.push_back(screen.pixels[size_t(y) * 640 + x]);
  }
  return pixels;
}

Area ImgconvSession::TextArea(int column, int row, size_t length) {
  // Columns and rows count from 1. Column 22, row 13 with 14 characters gives x 171 to 282 and y
  // 122 to 129.
  const int x = 8 * column - 5, y = 10 * row - 8;
  return {x, y, x + 8 * int(length) - 1, y + 7};
}

void ImgconvSession::ExpectText(const Indexed& screen, int column, int row, std::string_view text,
                                uint32_t colour, uint32_t background) {
  const Area area = TextArea(column, row, text.size());
  EXPECT_EQ(Region(screen, area), KitText(area.x1, area.y1, text, colour, background))
      << "\"" << text << "\" at column " << column << ", row " << row;
}

}  // namespace imgconv::testing
