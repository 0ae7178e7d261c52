// The programming cable pulled at every block of a Read and of a Write (blocks 0-47 and the end command,
// here block 48), against the simulated radio on the virtual clock: the radio falls silent there and hears
// the line again once the PC has been quiet a while. Cancel leaves the image, the model and the file names
// as they were; Retry completes the transfer: a Read brings the radio's memory whole and names the data after
// the radio's model, a Write leaves the radio's memory equal to the image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "link/radio_transfer.h"
#include "pc/serial.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "support/sim_port.h"
#include "support/sim_radio.h"
#include "ui/keys.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr char check_connection[] = "Check Connection. Retry or Cancel ?";

// A patient user who reads the screen whenever the program waits for a key.
class WatchingPc : public testpc::PatientUserPc {
 public:
  using PatientUserPc::PatientUserPc;
  bool asked_to_check = false;
  void wait(uint64_t deadline_us, bool for_keys) override {
    if (for_keys && deadline_us > now_us() && testpc::screen_shows(check_connection)) asked_to_check = true;
    PatientUserPc::wait(deadline_us, for_keys);
  }
};

// How often the PC started the command of block `n` (48: the end command) on the line.
int commands_for(const testpc::SimPort& port, int direction, int n) {
  if (n == radio_block_count) {
    // The end command follows an answer of the radio; within a written block the same byte follows the PC's.
    int count = 0;
    for (size_t i = 0; i < port.line.size(); ++i)
      count += port.line[i].from_pc && port.line[i].byte == radio_end_command && (i == 0 || !port.line[i - 1].from_pc);
    return count;
  }
  uint8_t command = direction == 0 ? radio_read_command : radio_write_command;
  return static_cast<int>(testpc::block_command_starts(port, command, n).size());
}

class CablePulled : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    std::tie(direction_, block_) = GetParam();
    testpc::reset_transfer_state(11);   // the 800 MHz model, RADIO1.810 and LIBRARY.81S
    sim::RadioConfig config;
    config.silent_after_block = block_;
    port_ = std::make_unique<testpc::SimPort>(config);
    testpc::fill_pattern(port_->radio.memory, 77);
    image_before_.assign(radio_image, radio_image + image_size);
    memory_before_.assign(port_->radio.memory, port_->radio.memory + image_size);
  }
  void TearDown() override {
    port_.reset();
    pc::serial_reset();
  }

  // Ok in the confirm box and, for a Write, No to the password question.
  void confirm() {
    pc_.enter();
    if (direction_ == 1) pc_.text("N");
  }
  Bytes image() const { return Bytes(radio_image, radio_image + image_size); }
  Bytes memory() const { return Bytes(port_->radio.memory, port_->radio.memory + image_size); }

  WatchingPc pc_;
  std::unique_ptr<testpc::SimPort> port_;
  int direction_ = 0, block_ = 0;
  Bytes image_before_, memory_before_;
};

TEST_P(CablePulled, CancelLeavesTheImageTheModelAndTheFileNames) {
  confirm();
  pc_.text("C");
  // A Write cancelled after some of its blocks went in says so, and waits for a key.
  bool partial_write = direction_ == 1 && block_ > 0 && block_ < radio_block_count;
  if (partial_write) pc_.enter();
  ASSERT_TRUE(testpc::run_transfer(direction_)) << testpc::ScriptedPc::screen_dump();
  EXPECT_TRUE(pc_.asked_to_check) << "the user was not asked to check the connection";
  EXPECT_EQ(commands_for(*port_, direction_, block_), 1) << "the cable was not pulled at this block";
  EXPECT_EQ(image(), image_before_);
  EXPECT_EQ(model_type, model_800);
  EXPECT_STREQ(data_file_name, "RADIO1.810");
  EXPECT_STREQ(source_file_name, "LIBRARY.81S");
  EXPECT_FALSE(testpc::screen_shows(check_connection));
  EXPECT_EQ(pc_.script_left(), 0u) << "the transfer ended early:\n" << testpc::ScriptedPc::screen_dump();
}

TEST_P(CablePulled, RetryCompletesTheTransfer) {
  confirm();
  pc_.text("R");
  if (direction_ == 1) pc_.text("N");   // the Write asks about the password again
  pc_.enter();                          // the message at the end
  ASSERT_TRUE(testpc::run_transfer(direction_)) << testpc::ScriptedPc::screen_dump();
  EXPECT_TRUE(pc_.asked_to_check);
  EXPECT_EQ(commands_for(*port_, direction_, block_), 2) << "block " << block_ << " once failed, once again";
  EXPECT_EQ(pc_.script_left(), 0u) << "the transfer ended early:\n" << testpc::ScriptedPc::screen_dump();
  if (direction_ == 0) {
    EXPECT_EQ(image(), memory_before_) << "the radio's memory, whole";
    EXPECT_STREQ(data_file_name, "QDX71R.810") << "named after the radio's model";
  } else {
    EXPECT_EQ(memory(), image()) << "the radio holds the image";
    EXPECT_EQ(image(), image_before_);
    EXPECT_STREQ(data_file_name, "RADIO1.810");
  }
  EXPECT_EQ(pending_command, cmd_esc);
}

INSTANTIATE_TEST_SUITE_P(EveryBlock, CablePulled,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, radio_block_count + 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           const char* kind = std::get<0>(info.param) ? "Write" : "Read";
                           int block = std::get<1>(info.param);
                           char name[32];
                           if (block == radio_block_count)
                             std::snprintf(name, sizeof name, "%s_EndCommand", kind);
                           else
                             std::snprintf(name, sizeof name, "%s_Block%02d", kind, block);
                           return std::string(name);
                         });

}  // namespace
