// A temporary machine (PC_MACHINE) with simulated PLYXA+ boards made by
// plyxa-sim, and the helpers to read a board back from its dump.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/run_program.h"
#include "pc/ports/bus.h"
#include "pc/tools/tests/dump_fields.h"

namespace korv::veldorin::fixtures {

using korv::testing::ReadText;
using pc::tools::testing::JsonArray;

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korv_veldorin_XXXXXX";
    dir_ = mkdtemp(pattern);
    machine_ = dir_ / "test.machine";
    setenv("PC_MACHINE", machine_.c_str(), 1);
    unsetenv("PLYXA");
    unsetenv("PC_TRACE");
    pc::ports::UseFamily(pc::ports::Family::kPlyxaPlus);
  }
  void TearDown() override {
    pc::ports::Close();
    unsetenv("PC_MACHINE");
    unsetenv("PC_TRACE");
    unsetenv("PLYXA");
    std::filesystem::remove_all(dir_);
  }

  // plyxa-sim on the test's machine; returns its standard output.
  std::string PlyxaSim(const std::string& arguments) {
    pc::ports::Close();  // the tool must find the machine free
    std::string command =
        "'" KORV_BIN "/plyxa-sim' " + arguments + " > '" + (dir_ / "sim.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadText(dir_ / "sim.txt");
  }

  // A new board with the factory EEPROM, with another memory-configuration
  // word or without the signature.
  void AddBoard(uint16_t memoryConfig = 0xFFFF, bool signature = true, uint16_t io = 0x220) {
    char arguments[96];
    snprintf(arguments, sizeof arguments, "add plyxa-plus --io 0x%X %s 0x%X", io,
             signature ? "--memory-config" : "--no-signature --memory",
             signature ? memoryConfig : 0xA000);
    PlyxaSim(arguments);
  }

  // A new board whose EEPROM holds `image`.
  void AddBoardWithEeprom(const std::vector<uint8_t>& image) {
    std::ofstream(dir_ / "eeprom.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), image.size());
    PlyxaSim("add plyxa-plus --eeprom '" + (dir_ / "eeprom.bin").string() + "'");
  }

  // The state of the board at `io` as the dump shows it.
  std::string Dump(uint16_t io = 0x220) { return PlyxaSim("dump --io 0x" + ToHex(io)); }

  static std::string ToHex(unsigned value) {
    char text[8];
    snprintf(text, sizeof text, "%X", value);
    return text;
  }

  std::optional<int> Indirect(const std::string& dump, int index) {
    auto registers = JsonArray(dump, "indirect");
    return index < static_cast<int>(registers.size()) ? registers[index] : std::nullopt;
  }

  void TraceTo(const std::string& name) { setenv("PC_TRACE", (dir_ / name).c_str(), 1); }

  std::filesystem::path dir_;
  std::filesystem::path machine_;
};

}  // namespace korv::veldorin::fixtures
