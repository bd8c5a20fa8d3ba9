/*
 * Checks the text FormatParameters makes from a driver's parameter and M8 records. The driver
 * reads its setup from the environment and the simulated boards, so a test arranges those, calls
 * GraphInit and formats what that call left behind. One test compares a whole dump after finding
 * no board, the other looks at the block that depends on the board type.
 */
#include "tgashow/parameter_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tgashow/plyxa_parameters.h"
#include "tgashow/plyxa_registers.h"
#include "tgashow/tests/board_models.h"

namespace tgashow {
namespace {

using tgashow_test::Boards;

class DumpTest : public testing::Test {
 protected:
  // PLYXASET feeds the printed values, so one inherited from the shell would change the expected
  // text.
  void SetUp() override {
    Boards().Reset();
    unsetenv("PLYXA");
    unsetenv("PLYXASET");
  }
  void TearDown() override { Boards().Reset(); }
  BoardDriver driver_;
};

TEST_F(DumpTest, BoardFoundNowhere) {
  ASSERT_EQ(driver_.GraphInit(-1), -1);
  // A failed GraphInit still leaves a full record to print. Registers 02 and 03 hold 0x28 and
  // 0xf0, rows 40 to 240, which matches the 200 of LinesPerField.
  EXPECT_EQ(FormatParameters(driver_.parameters, driver_.m8, "GRAPHINIT FAILED"),
            "\n"
            "PLYXA PARAMETERS:  GRAPHINIT FAILED\n"
            "Memory Address  = 0xa000,  I/O Space   = 0x0220,  BytesPerPixel = 000002\n"
            "RowsPerBank     = 000032,  MaxBank     = 000016,  Page Mode     = 000000\n"
            "\n"
            "Mode Register   = 0x0041,  Mask        = 000000,  VCRCon = 0x0020\n"
            "PageLower       = 0xffff,  PageUpper   = 0xffff,  SatHue = 0x0090\n"
            "Vertical Pan    = 000056,  BorderColor = 0x00000000\n"
            "\n"
            "BoardType       = 000016,  Xoffset     = 000000,  Yoffset        = 000000\n"
            "LinesPerField   = 000200,  Interlace   = 000000,  Overscan Avail = 000000\n"
            "PanXOrig        = 000000,  PanYOrig    = 000000,  Overscan On    = 000000\n"
            "GenLock         = 000000,  Contrast    = 000016,  Hue            = 000016\n"
            "Saturation      = 000004,  RGBorCV     = 000000,  VCRorCam       = 000000\n"
            "Display Registers:\n"
            "  00 = 0x0055  05 = 0x0001  10 = 0x0028  15 = 0x01ff  20 = 0x0000\n"
            "  01 = 0x0155  06 = 0x0000  11 = 0x00f0  16 = 0x0000  21 = 0x0000\n"
            "  02 = 0x0028  07 = 0x01ff  12 = 0x0014  17 = 0x0000\n"
            "  03 = 0x00f0  08 = 0x0055  13 = 0x0016  18 = 0x0000\n"
            "  04 = 0x0160  09 = 0x0055  14 = 0x0000  19 = 0x0003\n");
}

TEST_F(DumpTest, M8BlockOnlyOnTheM8Board) {
  Boards().Add(0x220, 0xA000, 8, true);
  // L2 turns loop through on and sets the CGA interlace to 2 instead of its start value 3; both
  // show in the last line of the block.
  setenv("PLYXASET", "L2", 1);
  ASSERT_EQ(driver_.GraphInit(-1), 0);
  unsetenv("PLYXASET");
  std::string dump = FormatParameters(driver_.parameters, driver_.m8, "M8");
  EXPECT_NE(dump.find("BoardType       = -00008,"), std::string::npos);
  size_t block = dump.find("M8 Registers:\n");
  ASSERT_NE(block, std::string::npos);
  // Comparing from the heading to the end of the string also requires the block to be the last
  // thing in the dump.
  EXPECT_EQ(dump.substr(block),
            "M8 Registers:\n"
            "  Offset        = 000050,  Gain          = 000050\n"
            "  Mode Register = 0x003a,  In Map        = 000000,  Out Map       = 000000\n"
            "  Loop Through  = 000001,  Top Function  = 000003,  CGAInterlace  = 000002\n");

  // The same driver is set up again, so GraphInit has to drop the M8 state of the previous board
  // for the block to vanish.
  Boards().Reset();
  Boards().Add(0x220, 0xA000, 8);
  ASSERT_EQ(driver_.GraphInit(-1), 0);
  EXPECT_EQ(FormatParameters(driver_.parameters, driver_.m8, "8").find("M8 Registers"),
            std::string::npos);
}

}  // namespace
}  // namespace tgashow
