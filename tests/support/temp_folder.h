// A fixture for tests of host files: a fresh folder below /tmp that goes with all it holds at the end, and
// the machine configuration put back as it was.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/config.h"

namespace testpc {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/qdxunit-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root = templ;
    saved_machine = pc::machine;
  }

  void TearDown() override {
    pc::machine = saved_machine;
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }

  // Writes a host file, making the folders above it.
  static void put(const std::string& host, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << content;
  }

  static std::string content_of(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string root;
  pc::MachineConfig saved_machine;
};

}  // namespace testpc
