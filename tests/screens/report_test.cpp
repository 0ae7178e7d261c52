// The edit-data report beside the screens that set its values: the Dead Beat Disable line reads as the
// Option Signalling window shows the D.B.D. switch, for both values of the bit and after the switch is
// changed in the window.
#include "print/report.h"

#include <gtest/gtest.h>

#include <string>

#include "feature_options_fixture.h"
#include "pc/printer.h"
#include "support/screen_fixture.h"
#include "unit/report_images.h"

namespace {

using featuretest::FeatureTest;
using testpc::ScriptedPc;
using testpc::trimmed;
namespace scan = testpc::scan;

// The value of the report's Dead Beat Disable line (its 13-character field).
std::string report_dead_beat_disable() {
  std::string printed = reportimages::printed_report();
  const std::string label = "      Dead Beat Disable            | ";
  size_t at = printed.find(label);
  if (at == std::string::npos) return "(no Dead Beat Disable line)";
  size_t end = printed.find("\n\r", at);
  return printed.substr(at + label.size(), end - at - label.size());
}

class ReportBesideOptionSignalling : public FeatureTest {
 protected:
  void TearDown() override {
    pc::printer_reset();
    FeatureTest::TearDown();
  }
  // Feature Option, then Option Signalling, then `line` Down: the window's current line.
  void open_signalling_at(int line) {
    pc.key(scan::end).up_arrow().up_arrow().enter();
    for (int i = 0; i < line; ++i) pc.down_arrow();
  }
  // The D.B.D. switch as the window shows it: the text between its brackets.
  static std::string window_dead_beat_disable() {
    std::string line = ScriptedPc::text_at(24, 15, 29);
    EXPECT_EQ(line.substr(0, 15), "D.B.D.      : [") << line;
    return line.substr(15, 13);
  }
};

TEST_F(ReportBesideOptionSignalling, DeadBeatDisableReadsAsTheWindowShowsTheSwitch) {
  const struct {
    bool set;
    const char* shown;
  } cases[] = {{false, "TX/RX Disable"}, {true, "TX Disable   "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    set_image_defaults();
    set_test_frequency_defaults_800();
    uint16_t flags = signalling_flags();
    set_signalling_flags(c.set ? (flags | signalling_dbd_tx_bit) : (flags & ~signalling_dbd_tx_bit));
    open_signalling_at(2);
    ASSERT_TRUE(run_feature());
    std::string window = window_dead_beat_disable();
    EXPECT_EQ(window, c.shown) << dump();
    EXPECT_EQ(report_dead_beat_disable(), c.shown);
    EXPECT_EQ(trimmed(report_dead_beat_disable()), trimmed(window));
  }
}

TEST_F(ReportBesideOptionSignalling, ASwitchChangedInTheWindowIsPrintedAsChanged) {
  // A fresh image: D.B.D. "TX Disable"; F2 in the window makes it "TX/RX Disable".
  open_signalling_at(2);
  pc.fkey(2);
  ASSERT_TRUE(run_feature());
  EXPECT_EQ(window_dead_beat_disable(), "TX/RX Disable") << dump();
  EXPECT_EQ(signalling_flags() & signalling_dbd_tx_bit, 0);
  EXPECT_EQ(report_dead_beat_disable(), "TX/RX Disable");
}

}  // namespace
