// A conversion that does not finish leaves nothing under the output's name.
// The real program is held in the middle of a conversion: its script snaps
// the screen into a FIFO no one reads yet (common/tests/held_run.h).
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tests/held_run.h"
#include "imgconv/tests/imgconv_session.h"
#include "imgconv/tests/test_images.h"

namespace imgconv::testing {
namespace {

std::string ClickField(int field) {
  return "click left 200 " + std::to_string(10 * (11 + field) - 2) + "\n";
}

class UnfinishedOutputTest : public ImgconvSession {
 protected:
  // imgconv started on `script`, which snaps into Path("held"), with the
  // session's settings and `environment`; true once it waits at the snapshot.
  bool StartHeld(korv::testing::HeldRun& run, const std::string& script,
                 const std::vector<std::string>& environment = {}) {
    std::filesystem::remove(Path("held"));
    std::ofstream(Path("script.txt")) << script;
    std::vector<std::string> settings = Environment(Path("script.txt"));
    settings.insert(settings.end(), environment.begin(), environment.end());
    return run.Start("imgconv", {}, settings, WorkPath(""), Path("held"), Path("errors.txt")) &&
           run.WaitUntilHeld();
  }
};

TEST_F(UnfinishedOutputTest, ASignalThatEndsTheProgramDeletesThePictureCutShort) {
  const struct {
    int signalNumber;
    std::vector<std::string> environment;
    bool ends;
  } cases[] = {
      {SIGTERM, {}, true},           {SIGHUP, {}, true},  {SIGQUIT, {}, true},
      {SIGINT, {"CHKMEM=ON"}, true}, {SIGINT, {}, false},  // ignored without the Ctrl-Break check
  };
  // 6RN to TGA of a picture of 200 rows, held after 50 of them.
  const std::string script = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(3) +
                             "type OUT\nkey Enter\n" + "key Enter\nafter 50 polls\nsnap " +
                             Path("held") + "\n";
  const Picture picture = BandsAndNoise(300, 200, 7);
  WriteFile(ImagePath("PIC.6RN"), Expected6rn(picture, true));
  WriteFile(ImagePath("OLD.TGA"), {1, 2, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signalNumber) + std::string(c.ends ? "" : " ignored"));
    std::filesystem::remove(ImagePath("OUT.TGA"));
    korv::testing::HeldRun run;
    ASSERT_TRUE(StartHeld(run, script, c.environment));
    ASSERT_TRUE(HasImage("OUT.TGA")) << "held inside the conversion";
    kill(run.pid(), c.signalNumber);
    run.Release();
    const int status = run.Wait();
    if (c.ends) {
      EXPECT_EQ(status, 128 + c.signalNumber) << run.Errors();
      EXPECT_FALSE(HasImage("OUT.TGA")) << "the TGA cut short is gone";
    } else {
      EXPECT_EQ(status, 0) << run.Errors();
      EXPECT_EQ(ImageFile("OUT.TGA").size(), 18u + 4u * 300u * 200u);
    }
    EXPECT_EQ(ImageFile("OLD.TGA"), (std::vector<uint8_t>{1, 2, 3}));
  }
}

TEST_F(UnfinishedOutputTest, AReadErrorStopDeletesThePictureCutShort) {
  // 64 KB of store take the 120,000 bytes of pixels in two fills; the input
  // changes between them.
  const struct {
    const char* what;
    bool removed;
    int status;
  } cases[] = {
      {"shortened", false, 100},
      {"removed", true, 2},
  };
  const std::string script = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                             ClickField(3) + "type OUT\nkey Enter\n" +
                             "key Enter\nafter 50 polls\nsnap " + Path("held") + "\n";
  WriteFile(ImagePath("OLD.6RN"), {1, 2, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image("PIC.TGA", BandsAndNoise(200, 200, 3));
    std::filesystem::remove(ImagePath("OUT.6RN"));
    korv::testing::HeldRun run;
    ASSERT_TRUE(StartHeld(run, script, {"PC_XMS_KB=64"}));
    ASSERT_TRUE(HasImage("OUT.6RN")) << "held inside the conversion";
    if (c.removed) {
      std::filesystem::remove(ImagePath("PIC.TGA"));
    } else {
      std::filesystem::resize_file(ImagePath("PIC.TGA"), 1000);
    }
    run.Release();
    EXPECT_EQ(run.Wait(), c.status) << run.Errors();
    EXPECT_FALSE(HasImage("OUT.6RN")) << "the 6RN cut short is gone";
    EXPECT_EQ(ImageFile("OLD.6RN"), (std::vector<uint8_t>{1, 2, 3}));
  }
}

}  // namespace
}  // namespace imgconv::testing
