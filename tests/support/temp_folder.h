// A fixture for tests of host files: a fresh folder below /tmp that goes with all it holds at the end, and
// the machine configuration put back as it was.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/config.h"
#include "support/host.h"

namespace testpc {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path();
    ASSERT_FALSE(root.empty());
    saved_machine = pc::machine;
  }

  void TearDown() override { pc::machine = saved_machine; }

  // Writes a host file, making the folders above it.
  static void put(const std::string& host, const std::string& content) { put_file(host, content); }
  static std::string content_of(const std::string& host) { return testpc::content_of(host); }

  ScratchFolder scratch{"qdxunit"};
  std::string root;
  pc::MachineConfig saved_machine;
};

}  // namespace testpc
