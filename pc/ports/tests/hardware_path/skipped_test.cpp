// The hardware path is traced on x86-64 only: the tracer decodes x86-64
// instructions and sets x86-64 registers.
#include <gtest/gtest.h>

TEST(HardwarePath, Skipped) {
  GTEST_SKIP() << "the hardware-path tracer runs on x86-64 only (it decodes x86-64 in/out "
                  "instructions and sets x86-64 registers)";
}
