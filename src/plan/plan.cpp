#include "plan/plan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "files/image_check.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "image/tone_fields.h"
#include "plan/plan_fields.h"
#include "plan/plan_internal.h"
#include "plan/plan_tables.h"
#include "state/state.h"

using plan::Field;
using plan::Kind;

namespace {

const char* const model_names[model_count] = {"HX-320", "HX-310", "HX-210 F1", "HX-210 F2", "HX-210 F3", "HX-210 Sp"};

#define NAMES(list) .names = list, .name_count = static_cast<int>(std::size(list))

const char* const aux_names[] = {"Del/Add",    "Fixed Call",  "ALP/sys.grp", "Auto Tel",
                                 "Horn Alert", "ManualRelay", "Option Sig.", "N/A"};
const char* const last_names[] = {"Last Use", "Last Call"};
const char* const display_names[] = {"Grp Name", "Sys Grp"};
const char* const enable_names[] = {"Enable", "Disable"};
const char* const mode_names[] = {"Disable", "Enable"};
const char* const access_names[] = {"Continuous", "Sngl.Pulse"};
const char* const horn_names[] = {"Continuous", "Pulse"};
const char* const dbd_names[] = {"TX/RX Disable", "TX Disable"};
const char* const decode_names[] = {"And", "Or"};

const Field feature_fields[] = {
    {.key = "T.O.T.(Dispatch)", .at = tot_dispatch_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0,
     .hi = 39, .scale = 15, .offset = 15},
    {.key = "T.O.T.(TEL)", .at = tot_tel_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0, .hi = 39,
     .scale = 15, .offset = 15},
    {.key = "Drop out delay time", .at = drop_out_delay_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0,
     .hi = 254},
    {.key = "Dwell time", .at = dwell_time_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0, .hi = 254},
    {.key = "Transpnd delay time", .at = transpond_delay_at, .width = 1, .mask = 0xFF, .kind = Kind::number,
     .lo = 0, .hi = 254},
    {.key = "TX inhibit time", .at = tx_inhibit_time_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0,
     .hi = 15, .scale = 5, .offset = 5, .decimals = 1},
    {.key = "Aux switch", .at = aux_switch_at, .width = 1, .mask = 0x07, .kind = Kind::names, NAMES(aux_names)},
    {.key = "Scan switch", .at = option_flags_at, .width = 2, .mask = option_scan_na_bit | option_scan_fixed_bit,
     .kind = Kind::scan_switch},
    {.key = "Revert sys type", .at = option_flags_at, .width = 2, .mask = option_revert_last_call_bit,
     .kind = Kind::names, NAMES(last_names)},
    {.key = "Free sys ring back", .at = option_flags_at, .width = 2, .mask = option_free_sys_ring_back_bit,
     .kind = Kind::yes_no},
    {.key = "Clear to talk", .at = option_flags_at, .width = 2, .mask = option_clear_to_talk_bit,
     .kind = Kind::yes_no},
    {.key = "Sys search", .at = option_flags_at, .width = 2,
     .mask = option_sys_search_none_bit | option_sys_search_manual_bit, .kind = Kind::sys_search},
    {.key = "Display character", .at = option_flags_at, .width = 2, .mask = option_display_sys_grp_bit,
     .kind = Kind::names, NAMES(display_names)},
    {.key = "Minimum volume", .at = minimum_volume_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0,
     .hi = 31},
    {.key = "Off hook scan", .at = option_flags_at, .width = 2, .mask = option_off_hook_scan_bit,
     .kind = Kind::names, NAMES(enable_names)},
    {.key = "Off hook horn alt", .at = option_flags_at, .width = 2, .mask = option_off_hook_horn_bit,
     .kind = Kind::names, NAMES(enable_names)},
    {.key = "Off hook decode", .at = option_flags_at, .width = 2, .mask = option_off_hook_decode_bit,
     .kind = Kind::names, NAMES(enable_names)},
    {.key = "Access logic sig", .at = option_flags_at, .width = 2, .mask = option_access_pulse_bit,
     .kind = Kind::names, NAMES(access_names)},
    {.key = "Horn alt logic sig", .at = option_flags_at, .width = 2, .mask = option_horn_pulse_bit,
     .kind = Kind::names, NAMES(horn_names)},
};
const Field fixed_call_fields[] = {
    {.key = "System", .at = fixed_call_system_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 32},
    {.key = "Group", .at = fixed_call_group_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 250},
};
const Field signalling_fields[] = {
    {.key = "Alert", .at = signalling_flags_at, .width = 2, .mask = signalling_alert_bit, .kind = Kind::names,
     NAMES(enable_names)},
    {.key = "Transpond", .at = signalling_flags_at, .width = 2, .mask = signalling_transpond_bit,
     .kind = Kind::names, NAMES(enable_names)},
    {.key = "D.B.D.", .at = signalling_flags_at, .width = 2, .mask = signalling_dbd_tx_bit, .kind = Kind::names,
     NAMES(dbd_names)},
    {.key = "Decode", .at = option_flags_at, .width = 2, .mask = option_decode_or_bit, .kind = Kind::names,
     NAMES(decode_names)},
    {.key = "Auto Reset", .at = signalling_flags_at, .width = 2, .mask = signalling_auto_reset_bit,
     .kind = Kind::names, NAMES(enable_names)},
    {.key = "Reset Timer", .at = reset_timer_at, .width = 1, .mask = 0xFF, .kind = Kind::number, .lo = 0,
     .hi = 254},
};
const Field mode_fields[] = {
    {.key = "Dealer", .at = signalling_flags_at, .width = 2, .mask = mode_dealer_bit, .kind = Kind::names,
     NAMES(mode_names)},
    {.key = "Tuning", .at = signalling_flags_at, .width = 2, .mask = mode_tuning_bit, .kind = Kind::names,
     NAMES(mode_names)},
    {.key = "Main prog", .at = signalling_flags_at, .width = 2, .mask = mode_main_prog_bit, .kind = Kind::names,
     NAMES(mode_names)},
    {.key = "Clone", .at = signalling_flags_at, .width = 2, .mask = mode_clone_bit, .kind = Kind::names,
     NAMES(mode_names)},
};
const Field data_fields[] = {
    {.key = "System", .at = data_system_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 32},
    {.key = "Group", .at = data_group_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 250},
    {.key = "Data PTT with QT/DQT", .at = option_flags_at, .width = 2, .mask = option_data_ptt_bit,
     .kind = Kind::set_true},
};

struct Section {
  const char* key;
  const Field* fields;
  int count;
};
#define SECTION(key, list) {key, list, static_cast<int>(std::size(list))}
const Section header_sections[] = {
    SECTION("feature options", feature_fields), SECTION("fixed call", fixed_call_fields),
    SECTION("option signalling", signalling_fields), SECTION("mode", mode_fields), SECTION("data", data_fields),
};

// ---- Records ----
const Field trunking_system_fields[] = {
    {.key = "Scan Weight", .at = 0, .width = 2, .mask = trk_scan_weight_bits, .kind = Kind::number, .lo = 0, .hi = 7,
     .offset = 1},
    {.key = "Auto TEL Search", .at = 0, .width = 2, .mask = trk_auto_tel_search_bit, .kind = Kind::yes_no,
     .models = plan::fcc_models},
    {.key = "TA Busy Ch LO", .at = 0, .width = 2, .mask = trk_ta_busy_lockout_bit, .kind = Kind::set_true},
};
const Field trunking_repeater_fields[] = {
    {.key = "Area Code", .at = 0, .width = 2, .mask = trk_area_code_bit, .kind = Kind::number, .lo = 0, .hi = 1},
    {.key = "Home Repeater", .at = 0, .width = 2, .mask = trk_home_repeater_bits, .kind = Kind::number, .lo = 1,
     .hi = 20, .none = 31},
};
[[maybe_unused]] const Field scan_list_field = {.key = "Scan List", .at = 0, .width = 2, .mask = system_scan_list_bit,
                               .kind = Kind::yes_no};
const Field conventional_system_fields[] = {
    {.key = "Auto Telephone", .at = 0, .width = 2, .mask = conv_auto_telephone_bit, .kind = Kind::yes_no},
};
const Field fix_id_fields[2][4] = {
    {{.key = "ID", .at = fix_id_1st_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 250},
     {.key = "Call Indicator", .at = fix_id_flags_at, .width = 2, .mask = fix_call_indicator_1st_bit,
      .kind = Kind::yes_no},
     {.key = "Horn Alert", .at = fix_id_flags_at, .width = 2, .mask = fix_horn_alert_1st_bit, .kind = Kind::yes_no},
     {.key = "Opt Signalling", .at = fix_id_flags_at, .width = 2, .mask = fix_opt_signalling_1st_bit,
      .kind = Kind::yes_no}},
    {{.key = "ID", .at = fix_id_2nd_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 250},
     {.key = "Call Indicator", .at = fix_id_flags_at, .width = 2, .mask = fix_call_indicator_2nd_bit,
      .kind = Kind::yes_no},
     {.key = "Horn Alert", .at = fix_id_flags_at, .width = 2, .mask = fix_horn_alert_2nd_bit, .kind = Kind::yes_no},
     {.key = "Opt Signalling", .at = fix_id_flags_at, .width = 2, .mask = fix_opt_signalling_2nd_bit,
      .kind = Kind::yes_no}},
};
const char* const fix_id_columns[2] = {"1st", "2nd"};
const char* const block_names[3] = {"Telephone", "TX Inhibit", "Decode"};
const int block_at[3] = {tel_block_start_at, tx_inhibit_block_start_at, decode_block_start_at};
Field block_field(int block, int stop) {
  return {.key = stop ? "Stop" : "Start", .at = block_at[block] + stop, .width = 1, .mask = 0xFF, .kind = Kind::id,
          .lo = 1, .hi = 250};
}

[[maybe_unused]] const Field repeater_tel_field = {.key = "TEL", .at = repeater_rx_at, .width = 2, .mask = repeater_tel_bit,
                                  .kind = Kind::yes_no};

}  // namespace

namespace plan {

const std::vector<HeaderSection>& header_section_table() {
  static const std::vector<HeaderSection> table = [] {
    std::vector<HeaderSection> t;
    for (const Section& s : header_sections) t.push_back({s.key, s.fields, s.count});
    return t;
  }();
  return table;
}
const Field trunking_system_field_table[] = {trunking_system_fields[0], trunking_system_fields[1],
                                             trunking_system_fields[2], trunking_repeater_fields[0],
                                             trunking_repeater_fields[1]};
const int trunking_system_field_table_count = static_cast<int>(std::size(trunking_system_field_table));
const Field conventional_system_field_table[] = {conventional_system_fields[0]};
const int conventional_system_field_table_count = 1;
const Field fix_id_field_table[2][4] = {
    {fix_id_fields[0][0], fix_id_fields[0][1], fix_id_fields[0][2], fix_id_fields[0][3]},
    {fix_id_fields[1][0], fix_id_fields[1][1], fix_id_fields[1][2], fix_id_fields[1][3]}};
const char* const fix_id_column_names[2] = {"1st", "2nd"};
const char* const block_id_names[3] = {"Telephone", "TX Inhibit", "Decode"};
Field block_id_field(int block, int stop) { return block_field(block, stop); }

}  // namespace plan

namespace plan {

const Field trunking_group_fields[] = {
    {.key = "Enc", .at = trk_group_encode_id_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 250},
    {.key = "Dec", .at = trk_group_decode_id_at, .width = 1, .mask = 0xFF, .kind = Kind::id, .lo = 1, .hi = 250},
    {.key = "Call", .at = trk_group_flags_at, .width = 2, .mask = trk_group_call_bit, .kind = Kind::yes_no},
    {.key = "Horn", .at = trk_group_flags_at, .width = 2, .mask = trk_group_horn_bit, .kind = Kind::yes_no},
    {.key = "Sig", .at = trk_group_flags_at, .width = 2, .mask = trk_group_sig_bit, .kind = Kind::yes_no},
    {.key = "Lockout", .at = trk_group_flags_at, .width = 2, .mask = trk_group_lockout_bit, .kind = Kind::yes_no},
    {.key = "Trnspnd", .at = trk_group_flags_at, .width = 2, .mask = trk_group_transpond_bit, .kind = Kind::yes_no},
    {.key = "TlkArnd", .at = trk_group_flags_at, .width = 2, .mask = trk_group_talk_around_bit, .kind = Kind::yes_no},
    {.key = "Data", .at = trk_group_flags_at, .width = 2, .mask = trk_group_data_bit, .kind = Kind::yes_no},
};
const int trunking_group_field_count = static_cast<int>(std::size(trunking_group_fields));
// In the order of the 800/900 MHz screen; the 400 MHz screen shows Bsy and Data only of the last four.
const Field conventional_group_fields[] = {
    {.key = "Call", .at = conv_group_flags_at, .width = 2, .mask = conv_group_call_bit, .kind = Kind::yes_no},
    {.key = "Horn", .at = conv_group_flags_at, .width = 2, .mask = conv_group_horn_bit, .kind = Kind::yes_no},
    {.key = "OptSig", .at = conv_group_flags_at, .width = 2, .mask = conv_group_opt_sig_bit, .kind = Kind::yes_no},
    {.key = "Inh", .at = conv_group_flags_at, .width = 2, .mask = conv_group_tx_inhibit_bit, .kind = Kind::yes_no},
    {.key = "Bsy", .at = conv_group_flags_at, .width = 2, .mask = conv_group_busy_lockout_bit, .kind = Kind::yes_no},
    {.key = "Arnd", .at = conv_group_flags_at, .width = 2, .mask = conv_group_talk_around_bit, .kind = Kind::yes_no},
    {.key = "Data", .at = conv_group_flags_at, .width = 2, .mask = conv_group_data_bit, .kind = Kind::yes_no},
};
const int conventional_group_field_count = static_cast<int>(std::size(conventional_group_fields));

// The keys of a group row, in the order of its screen.
std::vector<std::string> group_columns(int model, bool trunking) {
  std::vector<std::string> keys = {"Grp"};
  if (trunking) {
    keys.insert(keys.end(), {"Enc", "Dec", "Grp-Name"});
    for (int i = 2; i < trunking_group_field_count; ++i) keys.push_back(trunking_group_fields[i].key);
    return keys;
  }
  if (has_fcc_channels(model)) {
    keys.push_back("FCC");
    if (model == model_800) keys.push_back("-12.5");
    keys.insert(keys.end(), {"Encode", "Decode", "Grp-Name"});
  } else {
    keys.insert(keys.end(), {"Receive", "Transmit", "Dec", "Enc", "Grp-Name"});
  }
  for (const Field& f : conventional_group_fields) keys.push_back(f.key);
  return keys;
}

// ---- Group rows, shared by the plan and the CSV table: key -> text ----

void group_row(const uint8_t* g, int model, bool trunking, std::vector<std::pair<std::string, std::string>>* row) {
  auto add = [&](const std::string& key, const std::string& value) { row->emplace_back(key, value); };
  std::string text;
  add("Grp", std::to_string(g[group_number_at]));
  if (trunking) {
    for (int i = 0; i < 2; ++i)
      if (exact_field(trunking_group_fields[i], field_value(trunking_group_fields[i], g), model, &text))
        add(trunking_group_fields[i].key, text);
    if (show_name(g + trk_group_name_at, &text)) add("Grp-Name", quoted(text));
    for (int i = 2; i < trunking_group_field_count; ++i)
      if (exact_field(trunking_group_fields[i], field_value(trunking_group_fields[i], g), model, &text))
        add(trunking_group_fields[i].key, text);
    return;
  }
  uint16_t rx = read_le_word(g + conv_rx_at), tx = read_le_word(g + conv_tx_at);
  uint16_t flags = read_le_word(g + conv_group_flags_at);
  std::string enc, dec;
  bool have_enc = show_tone_word(read_le_word(g + encode_tone_at), false, &enc);
  bool have_dec = show_tone_word(read_le_word(g + decode_tone_at), true, &dec);
  if (has_fcc_channels(model)) {
    int channel;
    bool shifted;
    if ((rx & frequency_value_bits) == frequency_none && (tx & frequency_value_bits) == frequency_none) {
      add("FCC", "none");
    } else if ((rx & frequency_value_bits) == (tx & frequency_value_bits) && show_channel(model, rx, &channel, &shifted)) {
      add("FCC", std::to_string(channel));
      if (model == model_800) add("-12.5", shifted ? "true" : "false");
    }
    if (have_enc) add("Encode", enc);
    if (have_dec) add("Decode", dec);
  } else {
    auto frequency = [&](const char* key, uint16_t word, uint16_t raster_bit) {
      bool raster = (flags & raster_bit) != 0;
      uint16_t steps = word & frequency_value_bits;
      if (steps == frequency_none) {
        if (raster) add(key, "none");
        return;
      }
      uint16_t back;
      bool back_raster;
      std::string why, shown = frequency_text(steps, raster);
      if (parse_frequency(shown, model, &back, &back_raster, &why) && back == steps && back_raster == raster)
        add(key, shown);
    };
    frequency("Receive", rx, conv_group_rx_raster_bit);
    frequency("Transmit", tx, conv_group_tx_raster_bit);
    if (have_dec) add("Dec", dec);
    if (have_enc) add("Enc", enc);
  }
  if (show_name(g + conv_group_name_at, &text)) add("Grp-Name", quoted(text));
  for (const Field& f : conventional_group_fields)
    if (exact_field(f, field_value(f, g), model, &text)) add(f.key, text);
}

bool apply_group_value(uint8_t* g, int model, bool trunking, const std::string& key, const std::string& text,
                       bool is_null, std::string* why) {
  if (key == "Grp-Name") return parse_name(is_null ? "" : text, g + (trunking ? trk_group_name_at : conv_group_name_at), why);
  const Field* fields = trunking ? trunking_group_fields : conventional_group_fields;
  int count = trunking ? trunking_group_field_count : conventional_group_field_count;
  for (int i = 0; i < count; ++i) {
    if (key != fields[i].key) continue;
    int value;
    if (!parse_field(fields[i], text, model, &value, why)) return false;
    set_field_value(fields[i], g, value);
    return true;
  }
  if (trunking) {
    *why = "unknown key";
    return false;
  }
  if (key == "Encode" || key == "Decode" || key == "Enc" || key == "Dec") {
    uint16_t word;
    if (!parse_tone_text(text, &word, why)) return false;
    bool decode = key == "Decode" || key == "Dec";
    if (decode)
      write_le_word(g + decode_tone_at,
                    static_cast<uint16_t>((read_le_word(g + decode_tone_at) & 0x8000) | (word & tone_value_bits)));
    else
      write_le_word(g + encode_tone_at, word);
    return true;
  }
  auto set_bits = [&](int at, uint16_t mask, uint16_t bits) {
    write_le_word(g + at, static_cast<uint16_t>((read_le_word(g + at) & ~mask) | (bits & mask)));
  };
  if (key == "FCC") {
    uint16_t word = frequency_none;
    if (text != "none") {
      long channel;
      if (!parse_int(text, &channel)) {
        *why = "a channel number expected, not " + quoted(text);
        return false;
      }
      if (!channel_word(model, static_cast<int>(channel), false, &word, why)) return false;
    }
    set_bits(conv_rx_at, frequency_value_bits, word);
    set_bits(conv_tx_at, frequency_value_bits, word);
    return true;
  }
  if (key == "-12.5") {
    if (text != "true" && text != "false") {
      *why = "true or false expected, not " + quoted(text);
      return false;
    }
    return true;   // taken with FCC: see apply_group_shift
  }
  if (key == "Receive" || key == "Transmit") {
    bool receive = key == "Receive";
    int at = receive ? conv_rx_at : conv_tx_at;
    uint16_t raster_bit = receive ? conv_group_rx_raster_bit : conv_group_tx_raster_bit;
    uint16_t steps = frequency_none;
    bool raster = true;
    if (text != "none" && !parse_frequency(text, model, &steps, &raster, why)) return false;
    set_bits(at, frequency_value_bits, steps);
    set_bits(conv_group_flags_at, raster_bit, raster ? raster_bit : 0);
    return true;
  }
  *why = "unknown key";
  return false;
}

// The "-12.5" of a conventional group on the 800 MHz radio, after its FCC channel.
bool apply_group_shift(uint8_t* g, int model, bool shifted, std::string* why) {
  if (!shifted) return true;
  uint16_t rx = read_le_word(g + conv_rx_at) & frequency_value_bits;
  int channel;
  bool already;
  if (rx == frequency_none || !show_channel(model, rx, &channel, &already)) {
    *why = "a -12.5 kHz shift needs an FCC channel";
    return false;
  }
  uint16_t word;
  if (!channel_word(model, channel, true, &word, why)) return false;
  write_le_word(g + conv_rx_at, static_cast<uint16_t>((read_le_word(g + conv_rx_at) & 0x8000) | word));
  write_le_word(g + conv_tx_at, static_cast<uint16_t>((read_le_word(g + conv_tx_at) & 0x8000) | word));
  return true;
}

// A plan value as its YAML scalar: quoted texts without their quotes.
std::string scalar_of(const std::string& value) {
  if (value.size() < 2 || value.front() != '"') return value;
  std::string plain;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    plain += value[i];
  }
  return plain;
}

}  // namespace plan

// ================================================================================================
// Plans as trees and as YAML text.
// ================================================================================================

const char* plan_model_name(int model) { return is_known_model(model) ? model_names[model] : "?"; }
int plan_model_of(const std::string& name) {
  for (int m = 0; m < model_count; ++m)
    if (name == model_names[m]) return m;
  return -1;
}

std::string problem_text(const std::string& file, const PlanProblem& problem) {
  if (problem.line <= 0) return file + ": " + problem.message;
  if (problem.column <= 0) return file + ":" + std::to_string(problem.line) + ": " + problem.message;
  return file + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " + problem.message;
}

namespace {

using namespace plan;

PlanNode scalar(const std::string& key, const std::string& value) {
  PlanNode n;
  n.key = key;
  n.value = value;
  return n;
}
PlanNode branch(PlanNode::Kind kind, const std::string& key) {
  PlanNode n;
  n.kind = kind;
  n.key = key;
  return n;
}
PlanNode* child(PlanNode& node, const std::string& key) {
  for (PlanNode& c : node.children)
    if (c.key == key) return &c;
  return nullptr;
}
const PlanNode* child(const PlanNode& node, const std::string& key) {
  for (const PlanNode& c : node.children)
    if (c.key == key) return &c;
  return nullptr;
}

std::string key_text(const std::string& key) {
  bool plain = !key.empty() && key[0] != '-' && key.find_first_of(":#{}[],&*!|>'\"%@`") == std::string::npos;
  return plain || key == "Block ID's" ? key : quoted(key);
}

std::string flow_text(const PlanNode& node);
std::string value_text(const PlanNode& node) {
  switch (node.kind) {
    case PlanNode::scalar: return node.value;
    case PlanNode::flow: return flow_text(node);
    case PlanNode::list: {
      std::string text = "[";
      for (size_t i = 0; i < node.children.size(); ++i) text += (i ? ", " : "") + value_text(node.children[i]);
      return text + "]";
    }
    default: return flow_text(node);
  }
}
std::string flow_text(const PlanNode& node) {
  std::string text = "{";
  for (size_t i = 0; i < node.children.size(); ++i)
    text += (i ? ", " : "") + key_text(node.children[i].key) + ": " + value_text(node.children[i]);
  return text + "}";
}

bool one_line(const PlanNode& list) {
  for (const PlanNode& c : list.children)
    if (c.kind != PlanNode::scalar) return false;
  return true;
}

void write_node(std::string& out, const PlanNode& node, int indent) {
  std::string pad(static_cast<size_t>(indent), ' ');
  switch (node.kind) {
    case PlanNode::scalar:
    case PlanNode::flow: out += pad + key_text(node.key) + ": " + value_text(node) + "\n"; return;
    case PlanNode::map:
      out += pad + key_text(node.key) + ":\n";
      for (const PlanNode& c : node.children) write_node(out, c, indent + 2);
      return;
    case PlanNode::list:
      if (node.children.empty() || (one_line(node) && node.key != "raw")) {
        out += pad + key_text(node.key) + ": " + value_text(node) + "\n";
        return;
      }
      out += pad + key_text(node.key) + ":\n";
      for (const PlanNode& item : node.children) {
        if (item.kind != PlanNode::map) {
          out += pad + "  - " + value_text(item) + "\n";
          continue;
        }
        std::string body;
        for (const PlanNode& c : item.children) write_node(body, c, indent + 4);
        body.replace(static_cast<size_t>(indent) + 2, 2, "- ");
        out += body;
      }
      return;
  }
}

// ---- The image as a plan ----

struct Layout {
  struct System {
    int number = 0;   // 0-based
    SystemFormat format = format_not_used;
    int at = 0;
    int repeaters = 0;
    int groups = 0;
  };
  std::vector<System> systems;
};
// The packed order of an image the check accepted.
Layout layout_of(const uint8_t* image) {
  Layout layout;
  int at = header_size;
  for (int n = 0; n < system_slots; ++n) {
    if (read_le_word(image + system_table_at + 2 * n) & table_unused_bit) continue;
    Layout::System s;
    s.number = n;
    s.at = at;
    s.format = (image[at] & system_trunking_bit) ? format_trunking : format_conventional;
    s.repeaters = s.format == format_trunking ? count_value(image[at + repeater_count_at]) : 0;
    s.groups = count_value(image[group_count_at + n]);
    layout.systems.push_back(s);
    at += s.format == format_trunking ? trunking_record_size + repeater_entry_size * s.repeaters + trunking_group_size * s.groups
                        : conventional_record_size + conventional_group_size * s.groups;
  }
  return layout;
}

void add_fields(PlanNode& into, const Field* fields, int count, const uint8_t* bytes, int model) {
  std::string text;
  for (int i = 0; i < count; ++i)
    if (applies(fields[i], model) && exact_field(fields[i], field_value(fields[i], bytes), model, &text))
      into.children.push_back(scalar(fields[i].key, text));
}

void message_bytes(const std::string& text, uint8_t* out) {
  bool blank = true;
  for (int i = 0; i < message_line_size; ++i) {
    char c = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : 0;
    out[i] = c == 0 ? blank_byte : static_cast<uint8_t>(c);
    blank = blank && (c == 0 || c == ' ');
  }
  if (blank) std::memset(out, blank_byte, message_line_size);
}
bool show_message(const uint8_t* bytes, std::string* text) {
  int length = message_line_size;
  while (length > 0 && bytes[length - 1] == blank_byte) --length;
  text->clear();
  for (int i = 0; i < length; ++i) {
    if (bytes[i] < 32 || bytes[i] > 126) return false;
    *text += static_cast<char>(bytes[i]);
  }
  uint8_t back[message_line_size];
  message_bytes(*text, back);
  return std::memcmp(back, bytes, message_line_size) == 0;
}

bool group_exists_in(const uint8_t* image, const Layout& layout, int system, int group) {
  for (const Layout::System& s : layout.systems) {
    if (s.number != system) continue;
    int record = s.format == format_trunking ? trunking_record_size + repeater_entry_size * s.repeaters : conventional_record_size;
    int size = s.format == format_trunking ? trunking_group_size : conventional_group_size;
    for (int k = 0; k < s.groups; ++k)
      if (image[s.at + record + size * k] == group + 1) return true;
  }
  return false;
}

void add_scan_list(PlanNode& into, const uint8_t* list, const Layout& layout) {
  PlanNode seq = branch(PlanNode::list, "System Scan List");
  for (const Layout::System& s : layout.systems)
    if (!((list[s.number / 8] >> (s.number % 8)) & 1)) seq.children.push_back(scalar("", std::to_string(s.number + 1)));
  into.children.push_back(seq);
}

PlanNode repeater_node(const uint8_t* r, int model) {
  PlanNode item = branch(PlanNode::flow, "");
  item.children.push_back(scalar("No", std::to_string(r[repeater_number_at] & repeater_number_bits)));
  uint16_t rx = read_le_word(r + repeater_rx_at), tx = read_le_word(r + repeater_tx_at);
  if (has_fcc_channels(model)) {
    int channel;
    bool shifted;
    (void)tx;   // a transmit word other than the channel is kept in raw
    if (show_channel(model, rx, &channel, &shifted)) {
      item.children.push_back(scalar("FCC", std::to_string(channel)));
      if (model == model_800) item.children.push_back(scalar("-12.5", shifted ? "true" : "false"));
    }
  } else {
    auto frequency = [&](const char* key, uint16_t word, uint8_t raster_bit) {
      bool raster = (r[0] & raster_bit) != 0;
      uint16_t steps = word & frequency_value_bits;
      if (steps == frequency_none) {
        if (raster) item.children.push_back(scalar(key, "none"));
        return;
      }
      uint16_t back;
      bool back_raster;
      std::string why, shown = frequency_text(steps, raster);
      if (parse_frequency(shown, model, &back, &back_raster, &why) && back == steps && back_raster == raster)
        item.children.push_back(scalar(key, shown));
    };
    frequency("Receive", rx, repeater_rx_raster_bit);
    frequency("Transmit", tx, repeater_tx_raster_bit);
  }
  std::string text;
  exact_field(repeater_tel_field, field_value(repeater_tel_field, r), model, &text);
  item.children.push_back(scalar("TEL", text));
  return item;
}

PlanNode system_node(const uint8_t* image, const Layout& layout, const Layout::System& s, int model) {
  const uint8_t* rec = image + s.at;
  bool trunking = s.format == format_trunking;
  PlanNode sys = branch(PlanNode::map, "");
  std::string text;
  sys.children.push_back(scalar("System No.", std::to_string(s.number + 1)));
  sys.children.push_back(scalar("Format", trunking ? "Trunking" : "Conventional"));
  if (show_name(rec + (trunking ? trk_system_name_at : conv_system_name_at), &text))
    sys.children.push_back(scalar("System Name", quoted(text)));
  // The one lockout setting the screens show, by the scan switch; the other only when it is not "No".
  bool fixed = read_le_word(image + option_flags_at) & option_scan_fixed_bit;
  bool table_yes = !(read_le_word(image + system_table_at + 2 * s.number) & table_lockout_bit);
  bool record_yes = !(read_le_word(rec) & system_scan_list_bit);
  if (fixed || table_yes) sys.children.push_back(scalar("System Lockout", table_yes ? "true" : "false"));
  if (!fixed || record_yes) sys.children.push_back(scalar("Scan List", record_yes ? "true" : "false"));
  if (trunking) {
    add_fields(sys, trunking_system_fields, static_cast<int>(std::size(trunking_system_fields)), rec, model);
    PlanNode fix = branch(PlanNode::map, "Fix ID");
    for (int c = 0; c < 2; ++c) {
      PlanNode column = branch(PlanNode::flow, fix_id_columns[c]);
      add_fields(column, fix_id_fields[c], 4, rec, model);
      fix.children.push_back(column);
    }
    sys.children.push_back(fix);
    PlanNode blocks = branch(PlanNode::map, "Block ID's");
    for (int b = 0; b < 3; ++b) {
      PlanNode block = branch(PlanNode::flow, block_names[b]);
      for (int stop = 0; stop < 2; ++stop) {
        Field f = block_field(b, stop);
        add_fields(block, &f, 1, rec, model);
      }
      blocks.children.push_back(block);
    }
    sys.children.push_back(blocks);
    add_scan_list(sys, rec + trk_scan_list_at, layout);
    add_fields(sys, trunking_repeater_fields, static_cast<int>(std::size(trunking_repeater_fields)), rec, model);
    PlanNode repeaters = branch(PlanNode::list, "Repeaters");
    for (int k = 0; k < s.repeaters; ++k)
      repeaters.children.push_back(repeater_node(rec + trunking_record_size + repeater_entry_size * k, model));
    sys.children.push_back(repeaters);
  } else {
    add_fields(sys, conventional_system_fields, static_cast<int>(std::size(conventional_system_fields)), rec, model);
    add_scan_list(sys, rec + conv_scan_list_at, layout);
  }
  if (image[group_count_at + s.number] != 255) {
    PlanNode groups = branch(PlanNode::list, "Groups");
    int first = s.at + (trunking ? trunking_record_size + repeater_entry_size * s.repeaters : conventional_record_size);
    int size = trunking ? trunking_group_size : conventional_group_size;
    for (int k = 0; k < s.groups; ++k) {
      std::vector<std::pair<std::string, std::string>> row;
      group_row(image + first + size * k, model, trunking, &row);
      PlanNode item = branch(PlanNode::flow, "");
      for (auto& [key, value] : row) item.children.push_back(scalar(key, value));
      groups.children.push_back(item);
    }
    sys.children.push_back(groups);
  }
  return sys;
}

void fields_plan(const uint8_t* image, int model, PlanNode* plan) {
  *plan = branch(PlanNode::map, "");
  Layout layout = layout_of(image);
  plan->children.push_back(scalar("plan version", std::to_string(plan_format_version)));
  plan->children.push_back(scalar("model", model_names[model]));
  bool password = false;
  for (int i = 0; i < radio_password_size; ++i) password = password || image[radio_password_at + i] != blank_byte;
  plan->children.push_back(scalar("password", password ? "set" : "not set"));
  for (const Section& section : header_sections) {
    PlanNode node = branch(PlanNode::map, section.key);
    add_fields(node, section.fields, section.count, image, model);
    if (section.fields == data_fields) {
      // System and Group name a programmed group, or both are none.
      int system = image[data_system_at], group = image[data_group_at];
      bool named = system == 255 && group == 255;
      named = named || (system != 255 && group != 255 && system <= 32 && group <= 250 &&
                        group_exists_in(image, layout, system - 1, group - 1));
      if (!named)
        node.children.erase(std::remove_if(node.children.begin(), node.children.end(),
                                           [](const PlanNode& c) { return c.key == "System" || c.key == "Group"; }),
                            node.children.end());
    }
    plan->children.push_back(node);
  }
  PlanNode message = branch(PlanNode::map, "embedded message");
  for (int line = 0; line < 2; ++line) {
    std::string text;
    if (show_message(image + (line ? message_line2_at : message_line1_at), &text))
      message.children.push_back(scalar(line ? "line 2" : "line 1", quoted(text)));
  }
  plan->children.push_back(message);

  PlanNode tests = branch(PlanNode::list, "test frequencies");
  for (int k = 0; k < test_frequency_slots; ++k) {
    uint16_t rx = read_le_word(image + test_frequency_at + 4 * k), tx = read_le_word(image + test_frequency_at + 4 * k + 2);
    PlanNode item = branch(PlanNode::flow, "");
    item.children.push_back(scalar("No.", std::to_string(k + 1)));
    if (has_fcc_channels(model)) {
      int channel;
      bool shifted;
      if ((rx & frequency_value_bits) == frequency_none && (tx & frequency_value_bits) == frequency_none) continue;
      if ((rx & frequency_value_bits) == (tx & frequency_value_bits) && show_channel(model, rx, &channel, &shifted)) {
        item.children.push_back(scalar("FCC", std::to_string(channel)));
        if (model == model_800) item.children.push_back(scalar("-12.5", shifted ? "true" : "false"));
      }
    } else {
      if (rx == 0xFFFF && tx == 0xFFFF) continue;
      for (int which = 0; which < 2; ++which) {
        uint16_t word = which ? tx : rx;
        const char* key = which ? "Transmit" : "Receive";
        if (word == 0xFFFF) {
          item.children.push_back(scalar(key, "none"));
          continue;
        }
        uint16_t steps = word & frequency_value_bits, back;
        bool raster = word & 0x8000, back_raster;
        std::string why, shown = frequency_text(steps, raster);
        if (steps != frequency_none && parse_frequency(shown, model, &back, &back_raster, &why) && back == steps &&
            back_raster == raster)
          item.children.push_back(scalar(key, shown));
      }
    }
    if (item.children.size() > 1) tests.children.push_back(item);
  }
  plan->children.push_back(tests);

  PlanNode systems = branch(PlanNode::list, "systems");
  for (const Layout::System& s : layout.systems) systems.children.push_back(system_node(image, layout, s, model));
  plan->children.push_back(systems);
}

// "OFFSET: HEX HEX" runs of the bytes where `want` differs from `have` in [from, to), skipping [skip_from,
// skip_to).
void raw_runs(const uint8_t* have, const uint8_t* want, int from, int to, int base, bool hex_offsets,
              PlanNode* into) {
  int k = from;
  while (k < to) {
    if (have[k] == want[k]) {
      ++k;
      continue;
    }
    int start = k;
    std::string bytes;
    while (k < to && have[k] != want[k]) {
      char b[4];
      std::snprintf(b, sizeof b, bytes.empty() ? "%02X" : " %02X", want[k]);
      bytes += b;
      ++k;
    }
    char at[16];
    std::snprintf(at, sizeof at, hex_offsets ? "0x%03X" : "%d", start - base);
    if (!into) return;
    into->children.push_back(scalar("", quoted(std::string(at) + ": " + bytes)));
  }
}

void add_raw(PlanNode& node, const uint8_t* have, const uint8_t* want, int at, int size) {
  PlanNode raw = branch(PlanNode::list, "raw");
  raw_runs(have, want, at, at + size, at, false, &raw);
  if (!raw.children.empty()) node.children.push_back(raw);
}

InNode in_tree(const PlanNode& node) {
  InNode out;
  switch (node.kind) {
    case PlanNode::scalar:
      out.type = InNode::scalar_node;
      out.text = scalar_of(node.value);
      return out;
    case PlanNode::list:
      out.type = InNode::sequence_node;
      out.items.reserve(node.children.size());
      for (const PlanNode& c : node.children) out.items.push_back(in_tree(c));
      return out;
    default:
      out.type = InNode::map_node;
      out.items.reserve(2 * node.children.size());
      for (const PlanNode& c : node.children) {
        InNode key;
        key.type = InNode::scalar_node;
        key.text = c.key;
        out.items.push_back(std::move(key));
        out.items.push_back(in_tree(c));
      }
      return out;
  }
}

// The plan read back as import reads it, without text in between.
bool import_tree(const PlanNode& plan, const uint8_t* password, uint8_t* image, int* model,
                 std::vector<PlanProblem>* problems) {
  PlanTarget target;
  target.password = password;
  return import_plan_node(in_tree(plan), target, image, model, problems);
}

}  // namespace

std::string plan_yaml(const PlanNode& plan) {
  std::string out;
  out += "# qdx71r radio plan, format " + std::to_string(plan_format_version) + "\n";
  out += "# The radio's data in the terms of its screens; the keys are described in docs/plan-format.md.\n";
  for (const PlanNode& c : plan.children) write_node(out, c, 0);
  return out;
}

bool image_plan(const uint8_t* given, int model, PlanNode* plan, std::vector<std::string>* refusal) {
  // The import below works in the working image, which may be the one given.
  uint8_t image[image_size];
  std::memcpy(image, given, image_size);
  static CheckReport report;
  clear_report(&report);
  if (check_image(image, &report) > 0) {
    for (int i = 0; i < report.count && i < check_lines_kept; ++i) refusal->push_back(report.lines[i]);
    return false;
  }
  if (!is_known_model(model)) {
    refusal->push_back("the file does not name its model");
    return false;
  }
  fields_plan(image, model, plan);
  bool has_password = false;
  for (int i = 0; i < radio_password_size; ++i) has_password = has_password || image[radio_password_at + i] != blank_byte;
  const uint8_t* password = has_password ? image + radio_password_at : nullptr;
  uint8_t fields_only[image_size];
  int back_model;
  std::vector<PlanProblem> problems;
  if (!import_tree(*plan, password, fields_only, &back_model, &problems)) {
    for (const PlanProblem& p : problems) refusal->push_back("the plan of this image does not read back: " + p.message);
    return false;
  }
  if (std::memcmp(fields_only, image, image_size) == 0) return true;

  // What the fields do not give: the header's unnamed bytes, and each record's.
  PlanNode header_raw = branch(PlanNode::list, "raw");
  raw_runs(fields_only, image, tot_tel_at, radio_password_at, 0, true, &header_raw);
  raw_runs(fields_only, image, password_end_at, header_size, 0, true, &header_raw);
  Layout layout = layout_of(image);
  PlanNode* systems = child(*plan, "systems");
  for (size_t i = 0; i < layout.systems.size(); ++i) {
    const Layout::System& s = layout.systems[i];
    PlanNode& sys = systems->children[i];
    bool trunking = s.format == format_trunking;
    int record = trunking ? trunking_record_size : conventional_record_size;
    add_raw(sys, fields_only, image, s.at, record);
    int at = s.at + record;
    if (PlanNode* repeaters = child(sys, "Repeaters"))
      for (int k = 0; k < s.repeaters; ++k, at += repeater_entry_size) {
        // The transmit word is kept whole when raw keeps any of it (import then leaves it as raw gives it).
        uint8_t have[repeater_entry_size];
        std::memcpy(have, fields_only + at, repeater_entry_size);
        int tx = repeater_tx_at;
        if (have[tx] != image[at + tx] || have[tx + 1] != image[at + tx + 1]) {
          have[tx] = static_cast<uint8_t>(~image[at + tx]);
          have[tx + 1] = static_cast<uint8_t>(~image[at + tx + 1]);
        }
        add_raw(repeaters->children[static_cast<size_t>(k)], have, image + at, 0, repeater_entry_size);
      }
    int size = trunking ? trunking_group_size : conventional_group_size;
    if (PlanNode* groups = child(sys, "Groups"))
      for (int k = 0; k < s.groups; ++k, at += size)
        add_raw(groups->children[static_cast<size_t>(k)], fields_only, image, at, size);
  }
  if (!header_raw.children.empty()) plan->children.push_back(header_raw);

  uint8_t back[image_size];
  problems.clear();
  if (!import_tree(*plan, password, back, &back_model, &problems) || std::memcmp(back, image, image_size) != 0) {
    int first = 0;
    while (first < image_size && back[first] == image[first]) ++first;
    char text[120];
    std::snprintf(text, sizeof text, "the plan cannot hold this image exactly (first at image offset 0x%04X)", first);
    refusal->push_back(text);
    return false;
  }
  return true;
}

bool export_plan(const uint8_t* image, int model, std::string* yaml, std::vector<std::string>* refusal) {
  PlanNode plan;
  if (!image_plan(image, model, &plan, refusal)) return false;
  *yaml = plan_yaml(plan);
  return true;
}

bool export_source_plan(int model, const std::vector<SourceSystemBlock>& systems, std::string* yaml,
                        std::vector<std::string>* refusal) {
  static CheckReport report;
  clear_report(&report);
  for (const SourceSystemBlock& s : systems)
    check_source_block(s.number, s.block, s.size, s.group_count, &report);
  if (report.count > 0) {
    for (int i = 0; i < report.count && i < check_lines_kept; ++i) refusal->push_back(report.lines[i]);
    return false;
  }
  if (!is_known_model(model)) {
    refusal->push_back("the file does not name its model");
    return false;
  }
  PlanNode plan = branch(PlanNode::map, "");
  plan.children.push_back(scalar("plan version", std::to_string(plan_format_version)));
  plan.children.push_back(scalar(source_set_key, "true"));
  plan.children.push_back(scalar("model", model_names[model]));
  // A source system's scan list names systems of the data image it goes into, used or not: all 32 count.
  Layout all;
  for (int n = 0; n < system_slots; ++n) {
    Layout::System any;
    any.number = n;
    all.systems.push_back(any);
  }
  PlanNode list = branch(PlanNode::list, "systems");
  for (const SourceSystemBlock& s : systems) {
    // The block alone in an image of its own as system `number`: the scan switch off and the table's
    // lockout at "No", so only what the block holds is written.
    static uint8_t image[image_size];
    std::memset(image, 0, image_size);
    if (s.size <= 0 || header_size + s.size > image_size) continue;
    std::memcpy(image + header_size, s.block, static_cast<size_t>(s.size));
    Layout::System one;
    one.number = s.number - 1;
    one.at = header_size;
    one.format = (image[header_size] & system_trunking_bit) ? format_trunking : format_conventional;
    one.repeaters = one.format == format_trunking ? count_value(image[header_size + repeater_count_at]) : 0;
    one.groups = count_value(s.group_count);
    image[system_table_at + 2 * one.number] = static_cast<uint8_t>(table_lockout_bit & 0xFF);
    image[system_table_at + 2 * one.number + 1] = static_cast<uint8_t>(table_lockout_bit >> 8);
    image[group_count_at + one.number] = s.group_count;
    list.children.push_back(system_node(image, all, one, model));
  }
  plan.children.push_back(list);
  *yaml = plan_yaml(plan);
  return true;
}

// ================================================================================================
// Differences in the plan's terms.
// ================================================================================================

namespace {

std::string shown_value(const PlanNode* node) {
  if (!node) return "(not given)";
  std::string text = value_text(*node);
  if (node->kind == PlanNode::scalar && text.size() >= 2 && text.front() == '"') {
    std::string plain;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == '\\' && i + 2 < text.size()) ++i;
      plain += text[i];
    }
    // Blanks at either end would not show: such a text keeps its quotes.
    bool edge_blank = !plain.empty() && (plain.front() == ' ' || plain.back() == ' ');
    return plain.empty() || edge_blank ? text : plain;
  }
  return text;
}

std::string item_label(const std::string& list, const PlanNode& item) {
  const PlanNode& id = item.children.empty() ? item : item.children[0];
  if (list == "systems") {
    std::string label = "system " + id.value;
    if (const PlanNode* name = child(item, "System Name")) {
      std::string shown = scalar_of(name->value);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      if (!shown.empty()) label += " " + shown;
    }
    return label;
  }
  if (list == "Groups") return "group " + id.value;
  if (list == "Repeaters") return "repeater " + id.value;
  if (list == "test frequencies") return "test frequency " + id.value;
  return list + " " + shown_value(&id);
}

std::string join(const std::string& context, const std::string& part) {
  return context.empty() ? part : context + ", " + part;
}

void compare_maps(const std::string& context, const std::string& prefix, const PlanNode& a, const PlanNode& b,
                  size_t skip, std::vector<std::string>* out);

void compare_lists(const std::string& context, const PlanNode* a, const PlanNode* b, const std::string& key,
                   std::vector<std::string>* out) {
  static const PlanNode empty;
  const PlanNode& la = a ? *a : empty;
  const PlanNode& lb = b ? *b : empty;
  if (key == "raw" || key == "System Scan List") {
    if (shown_value(&la) != shown_value(&lb))
      out->push_back((context.empty() ? "" : context + ": ") + key + " " + value_text(la) + " -> " + value_text(lb));
    return;
  }
  auto id_of = [](const PlanNode& item) { return item.children.empty() ? std::string() : item.children[0].value; };
  std::map<long, const PlanNode*> in_a, in_b;
  for (const PlanNode& item : la.children) in_a[std::strtol(id_of(item).c_str(), nullptr, 10)] = &item;
  for (const PlanNode& item : lb.children) in_b[std::strtol(id_of(item).c_str(), nullptr, 10)] = &item;
  std::set<long> ids;
  for (auto& [id, node] : in_a) ids.insert(id);
  for (auto& [id, node] : in_b) ids.insert(id);
  std::string where = context.empty() ? "" : context + ": ";
  for (long id : ids) {
    auto ia = in_a.find(id), ib = in_b.find(id);
    if (ib == in_b.end()) {
      out->push_back(where + item_label(key, *ia->second) + " removed");
    } else if (ia == in_a.end()) {
      out->push_back(where + item_label(key, *ib->second) + " added");
    } else {
      compare_maps(join(context, item_label(key, *ia->second)), "", *ia->second, *ib->second, 1, out);
    }
  }
}

void compare_maps(const std::string& context, const std::string& prefix, const PlanNode& a, const PlanNode& b,
                  size_t skip, std::vector<std::string>* out) {
  std::vector<std::string> keys;
  for (size_t i = skip; i < a.children.size(); ++i) keys.push_back(a.children[i].key);
  for (size_t i = skip; i < b.children.size(); ++i)
    if (std::find(keys.begin(), keys.end(), b.children[i].key) == keys.end()) keys.push_back(b.children[i].key);
  for (const std::string& key : keys) {
    const PlanNode* ca = child(a, key);
    const PlanNode* cb = child(b, key);
    const PlanNode* some = ca ? ca : cb;
    std::string name = prefix.empty() ? key : prefix + " " + key;
    if (some->kind == PlanNode::list) {
      compare_lists(context, ca, cb, key, out);
    } else if ((some->kind == PlanNode::map || some->kind == PlanNode::flow) && ca && cb) {
      bool top = context.empty() && prefix.empty() && some->kind == PlanNode::map;
      compare_maps(top ? key : context, top ? "" : name, *ca, *cb, 0, out);
    } else if (shown_value(ca) != shown_value(cb)) {
      out->push_back((context.empty() ? name + ":" : context + ": " + name) + " " + shown_value(ca) + " -> " +
                     shown_value(cb));
    }
  }
}

// The plan of an image for comparing: every field, also those of an image the check refuses.
PlanNode comparable_plan(const uint8_t* image, int model) {
  PlanNode plan;
  std::vector<std::string> refusal;
  if (!image_plan(image, model, &plan, &refusal)) fields_plan(image, model, &plan);
  return plan;
}

}  // namespace

std::vector<std::string> plan_differences(const uint8_t* a, int model_a, const uint8_t* b, int model_b) {
  std::vector<std::string> out;
  PlanNode pa = comparable_plan(a, model_a < 0 ? model_800 : model_a);
  PlanNode pb = comparable_plan(b, model_b < 0 ? model_800 : model_b);
  compare_maps("", "", pa, pb, 0, &out);
  // The password bytes are in no plan: say that they differ, never what they hold.
  if (std::memcmp(a + radio_password_at, b + radio_password_at, radio_password_size) != 0 &&
      shown_value(child(pa, "password")) == shown_value(child(pb, "password")))
    out.push_back("password: differs");
  return out;
}

std::vector<std::string> byte_differences(const uint8_t* a, const uint8_t* b) {
  std::vector<std::string> out;
  for (int k = 0; k < image_size; ++k) {
    if (a[k] == b[k]) continue;
    bool secret = k >= radio_password_at && k < radio_password_at + radio_password_size;
    char line[64];
    if (secret)
      std::snprintf(line, sizeof line, "0x%04X: password byte differs", k);
    else
      std::snprintf(line, sizeof line, "0x%04X: %02X -> %02X", k, a[k], b[k]);
    out.push_back(line);
  }
  return out;
}
