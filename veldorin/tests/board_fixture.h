// A temporary machine (PC_MACHINE) holding one simulated PLYXA+ board, and
// the helpers to read the board back from its dump.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/boards/eeprom.h"
#include "pc/boards/machine.h"
#include "pc/ports/bus.h"

namespace korv::veldorin::fixtures {

// The numbers of the JSON array that follows `"key":` (null as nothing).
inline std::vector<std::optional<int>> JsonArray(const std::string& json, const std::string& key) {
  std::vector<std::optional<int>> values;
  size_t at = json.find("\"" + key + "\":[");
  if (at == std::string::npos) return values;
  at = json.find('[', at) + 1;
  while (at < json.size() && json[at] != ']') {
    if (json.compare(at, 4, "null") == 0) {
      values.push_back(std::nullopt);
      at += 4;
    } else {
      size_t used = 0;
      values.push_back(std::stoi(json.substr(at), &used));
      at += used;
    }
    if (json[at] == ',') ++at;
  }
  return values;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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

  // A new board with the factory EEPROM, with another memory-configuration
  // word or without the signature.
  void AddBoard(uint16_t memoryConfig = pc::boards::kFactoryMemoryConfig, bool signature = true,
                uint16_t io = 0x220, uint16_t segment = 0xA000) {
    pc::ports::Close();
    std::unique_ptr<pc::boards::Machine> machine;
    std::string error;
    ASSERT_EQ(pc::boards::Machine::Open(machine_, pc::boards::Machine::Missing::kCreateEmpty,
                                        "plyxa-plus", machine, error),
              0)
        << error;
    pc::boards::BoardConfig config;
    config.kind = "plyxa-plus";
    config.io = io;
    config.segment = segment;
    auto image = pc::boards::FactoryEeprom(memoryConfig, signature);
    config.eeprom.assign(image.begin(), image.end());
    ASSERT_EQ(machine->Add(config, error), 0) << error;
  }

  // The state of the board at `io` as the dump shows it, after this process
  // has let go of the machine.
  std::string Dump(uint16_t io = 0x220) {
    pc::ports::Close();
    std::unique_ptr<pc::boards::Machine> machine;
    std::string error;
    EXPECT_EQ(pc::boards::Machine::Open(machine_, pc::boards::Machine::Missing::kRefuse,
                                        "plyxa-plus", machine, error),
              0)
        << error;
    for (size_t i = 0; machine && i < machine->BoardCount(); ++i) {
      if (machine->ConfigAt(i).io == io) return machine->BoardAt(i).DumpJson();
    }
    return "";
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
