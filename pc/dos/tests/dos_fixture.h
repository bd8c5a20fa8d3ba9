// A scratch directory mapped as drive C:, for tests of the DOS layer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Gives each test its own directory and points PC_DRIVES at it; the variable belongs to the whole
// process, so TearDown removes it.
class ScratchDrive : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korv_dos_XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern must be a writable array.
    root_ = mkdtemp(pattern);
    setenv("PC_DRIVES", ("C=" + root_.string() + ";d=/nonexistent-drive").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PC_DRIVES");
    // Removing the entries needs owner rights on the root, which a test may have taken away.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root_);
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }
  void MakeFile(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << content;
  }
  void MakeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
  }

  std::filesystem::path root_;
};
