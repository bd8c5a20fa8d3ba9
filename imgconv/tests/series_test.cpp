// The series search over real folders: which numbered names count, and how
// the probe of the first digits decides whether there is a series at all.
#include "imgconv/conv/series.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace imgconv {
namespace {

// `first` and `last` are the results expected from FindSeries; 0 and 0 mean there is no series.
struct SeriesCase {
  const char* what;
  std::vector<std::string> files;  // a trailing '/' makes a folder
  int16_t first, last;
};

// The ends are compared as numbers: 3, 4 and 12 give 3 to 12, although 12 sorts before 3 as text.
// SCAN9 and SCAN95 give 0, 0 because the probe doesn't find a leading 9. 99999 doesn't fit the
// 16-bit results and leaves SCAN8 alone.
TEST(FindSeries, NumbersBetweenTheBaseNameAndTheDot) {
  const SeriesCase cases[] = {
      {"the gaps do not matter", {"SCAN3.TGA", "SCAN4.TGA", "SCAN12.TGA"}, 3, 12},
      {"all numbers begin with 9: the probe finds none", {"SCAN9.TGA", "SCAN95.TGA"}, 0, 0},
      {"names found without regard to case", {"scan5.tga", "Scan7.Tga"}, 5, 7},
      {"other extensions are not looked at", {"SCAN2.6RN", "SCAN3.TGA"}, 3, 3},
      {"a part that is not a number is passed over", {"SCANX7.TGA", "SCAN5.TGA"}, 5, 5},
      {"a probe match that is no number goes on to the next digit",
       {"SCAN1X.TGA", "SCAN7.TGA"},
       7,
       7},
      {"a leading zero is a name the batch never builds", {"SCAN03.TGA", "SCAN4.TGA"}, 4, 4},
      {"folders and hidden files are not members", {"SCAN2.TGA/", ".SCAN1.TGA", "SCAN6.TGA"}, 6, 6},
      {"numbers beyond 16 bits are passed over", {"SCAN99999.TGA", "SCAN8.TGA"}, 8, 8},
      {"nothing at all", {}, 0, 0},
  };
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "series";
  for (const SeriesCase& c : cases) {
    // Each case starts with an empty folder, or files of the case before would count as members.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const std::string& name : c.files) {
      if (name.ends_with('/')) {
        std::filesystem::create_directory(folder / name.substr(0, name.size() - 1));
      } else {
        std::ofstream(folder / name) << "x";
      }
    }
    // -1 is no expected result, so a 0 below shows that FindSeries wrote it.
    int16_t first = -1, last = -1;
    // The folder is passed with its closing backslash, ready for the base name to follow.
    FindSeries(folder.string() + "\\", "SCAN", "TGA", first, last);
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
  }
  std::filesystem::remove_all(folder);
  int16_t first = -1, last = -1;
  FindSeries(folder.string() + "\\", "SCAN", "TGA", first, last);
  EXPECT_EQ(first, 0) << "a folder that is not there";
  EXPECT_EQ(last, 0);
}

}  // namespace
}  // namespace imgconv
