// A temporary folder with a machine of its own (PC_MACHINE) holding older
// PLYXA boards made by plyxa-sim, the stand-in display programs dispsetup
// starts there, and the helpers to run the built programs and read a board
// back from its dump.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/run_program.h"
#include "pc/ports/bus.h"
#include "pc/tools/tests/dump_fields.h"

namespace dispsetup::fixtures {

using korv::testing::ReadText;
using pc::tools::testing::JsonInts;
using pc::tools::testing::JsonNumber;

struct Outcome {
  int status;
  std::string out;  // standard output and standard error
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korv_dispsetup_XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("PC_MACHINE", (dir_ / "test.machine").c_str(), 1);
    pc::ports::UseFamily(pc::ports::Family::kPlyxa);
  }
  void TearDown() override {
    pc::ports::Close();
    unsetenv("PC_MACHINE");
    std::filesystem::remove_all(dir_);
  }

  // A program of the build in the test's folder, with `environment` in
  // front ("PLYXA=37 DISPLAYCFG='DH720 DV578'"), none of the suite's
  // variables inherited, and a time limit so that a hang fails the test.
  Outcome Command(const std::string& program, const std::string& arguments,
                  const std::string& environment = "") {
    pc::ports::Close();  // the program must find the machine free
    std::string line = "cd '" + dir_.string() +
                       "' && env -u PLYXA -u DISPLAYCFG -u ZEL -u CHKEXEC -u PC_TRACE "
                       "-u PC_INPUT " +
                       environment + " timeout 20 '" KORV_BIN "/" + program + "' " + arguments +
                       " < /dev/null 2>&1";
    const korv::testing::CommandLineRun run = korv::testing::RunCommandLine(line);
    return {run.status, run.output};
  }

  std::string PlyxaSim(const std::string& arguments) {
    Outcome run = Command("plyxa-sim", arguments);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.out;
    return run.out;
  }
  void AddBoard(uint16_t io = 0x220) { PlyxaSim("add plyxa --io " + std::to_string(io)); }
  std::string Dump() { return PlyxaSim("dump"); }

  // dalvex.exe in the test's folder: a shell script.
  void WriteDisplayProgram(const std::string& body) {
    std::filesystem::path path = dir_ / "dalvex.exe";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  std::string Read(const std::string& name) { return ReadText(dir_ / name); }

  std::filesystem::path dir_;
};

}  // namespace dispsetup::fixtures
