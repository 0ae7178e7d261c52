#include "link/radio_transfer.h"

#include <cstdio>
#include <cstring>
#include <string.h>

#include "files/data_file.h"
#include "image/image.h"
#include "image/source_image.h"
#include "link/serial_line.h"
#include "pc/pc.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

uint8_t password_protected = 0;

const RadioModel radio_models[8] = {
    {"M310B", 1, 1u << 1},  {"M330B", 1, 1u << 1},  {"M320B", 0, 1u << 0}, {"M340B", 0, 1u << 0},
    {"M210B", -1, 0x3C},    {"M230B", -1, 0x3C},    {"M220B", -1, 0},      {"M240B", -1, 0},
};

namespace {

// Slots of the transfer's windows.
constexpr int screen_slot = 55;      // the screen the transfer started from
constexpr int confirm_slot = 50;
constexpr int window_slot = 51;
constexpr int retry_slot = 52;
constexpr int password_slot = 54;
constexpr int need_password_slot = 59;
constexpr int model_warning_slot = 80;

constexpr uint8_t sp_marker_bit = 0x80;      // option_flags bit 7 clear: the 403-520 MHz Sp variant
constexpr uint8_t aux_auto_tel = 3;
constexpr uint8_t aux_none = 7;              // "N/A"
constexpr uint16_t password_help_topic = 119;


constexpr char check_connection[] = "Check Connection. Retry or Cancel ?";
constexpr char checking_model[] = "Please wait for checking model type.";

int send_byte(uint8_t byte) { return serial_send(&byte, 1, false); }

// One byte is received and must be `expected`.
int expect_byte(uint8_t expected) {
  uint8_t b = 0;
  return (serial_receive(&b, 1) == 0 && b == expected) ? 0 : 1;
}

bool sp_marked() { return !(radio_image[option_flags_at] & sp_marker_bit); }

bool ask_retry(const char* question) { return ask_retry_cancel(retry_slot, general_message_colour, "Error !!", question) == 1; }

// After a broken exchange: Retry clears the line for the model query again; Cancel puts the model back
// and the screen the transfer started from. True for Retry.
bool retry_connection(uint8_t model_before) {
  if (!ask_retry(check_connection)) {
    model_type = model_before;
    show_slot(screen_slot);
    return false;
  }
  // What is left of a broken answer must not be taken for the next one.
  serial_discard_input();
  show_wait_box(checking_model, "");
  return true;
}

void put_address(uint8_t* out, int offset) {
  uint16_t address = static_cast<uint16_t>(radio_address_base + offset);
  out[0] = static_cast<uint8_t>(address >> 8);
  out[1] = static_cast<uint8_t>(address & 0xFF);
}

void show_password_box() {
  open_slot(password_slot);
  draw_shadowed_box(password_slot, 27, 10, 21, 5, windows_colour);
  put_text_attr(password_slot, 29, 11, windows_colour, "Input Password !");
  put_hline_attr(password_slot, 27, 12, windows_colour, 21, "\xC7\xC4\xB6");
  show_slot(password_slot);
}

// Shows the password box and lets the user type; the typed characters, 0xFF where none was typed.
void type_password(uint8_t* password) {
  char buffer[password_size + 1];
  show_password_box();
  std::memset(buffer, 0, sizeof buffer);
  // The secret is shown as "*" while it is typed.
  edit_field_masked = 1;
  edit_field(32, 13, windows_colour, password_size, 8, buffer);
  edit_field_masked = 0;
  for (int i = 0; i < password_size; ++i) password[i] = buffer[i] ? static_cast<uint8_t>(buffer[i]) : 0xFF;
  explicit_bzero(buffer, sizeof buffer);
}

void draw_confirm_box(int slot, int direction, bool ok) {
  open_slot(slot);
  draw_shadowed_box(slot, 22, 7, 32, 10, windows_colour);
  put_text_attr(slot, 25, 9, windows_colour, direction == 0 ? "Read data from the radio." : "Write data from the radio.");
  put_text_attr(slot, 25, 10, windows_colour, "Take radio out of scan.");
  put_text_attr(slot, 25, 11, windows_colour, "Take radio out of autotel.");
  put_text_attr(slot, 25, 12, windows_colour, "Take radio out of transmit.");
  put_text_attr(slot, 28, 14, windows_colour, "[Ok]");
  put_text_attr(slot, 41, 14, windows_colour, "[Cancel]");
  if (ok)
    fill_attr(slot, 28, 14, feature_highlight_colour, 4);
  else
    fill_attr(slot, 41, 14, feature_highlight_colour, 8);
  set_help_line(slot, "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "");
  show_slot(slot);
}

// The source extension of the model replaces the source file name's extension.
void give_source_extension() {
  char name[file_name_size];
  std::memcpy(name, source_file_name, sizeof name);
  name[file_name_size - 1] = 0;
  cut_extension(name);
  size_t length = std::strlen(name);
  std::snprintf(name + length, sizeof name - length, "%s", source_extensions[model_type]);
  set_text(source_file_name, name);
}

}  // namespace

const RadioModel* accepted_model(const uint8_t* reply) {
  if (reply[5] < '1' || reply[5] > '3') return nullptr;
  for (const RadioModel& m : radio_models)
    if (std::memcmp(m.code, reply, 5) == 0) return &m;
  return nullptr;
}

bool reply_fits_model(const uint8_t* reply, int model) {
  const RadioModel* m = accepted_model(reply);
  if (!m || model < 0 || model > 5 || !(m->write_models & (1u << model))) return false;
  static const char band_of_model[6] = {'1', '1', '1', '2', '3', 0};
  return model == 5 || reply[5] == band_of_model[model];
}

int confirm_radio_ready(int slot, int direction) {
  bool ok = true;
  open_slot(slot + 1);
  for (;;) {
    draw_confirm_box(slot, direction, ok);
    get_command();
    switch (pending_command) {
      case cmd_select:
      case cmd_left:
      case cmd_right:
        ok = !ok;
        continue;
      case cmd_enter:
        break;
      case cmd_letter_o:
        ok = true;
        break;
      case cmd_letter_c:
      case cmd_alt:
        ok = false;
        break;
      case cmd_esc:
        // The box stays until the caller repaints.
        discard_slot(slot + 1);
        return 0;
      default:
        continue;
    }
    show_slot(slot + 1);
    return ok ? 1 : 0;
  }
}

int send_program_command() {
  static const uint8_t wake_up[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
  serial_open(false);
  if (serial_send(wake_up, sizeof wake_up, false) != 0 || expect_byte(radio_ack) != 0) return 1;
  wait_tick();
  wait_tick();
  return 0;
}

int check_model(int direction) {
  uint8_t reply[model_reply_size];
  if (send_byte(radio_model_query) != 0 || serial_receive(reply, model_reply_size) != 0) return 1;
  const RadioModel* m = accepted_model(reply);
  if (!m) return 2;
  if (reply[6] == 'Y') password_protected = 1;
  if (reply[6] == 'N') password_protected = 0;

  if (direction == 0) {
    if (m->read_model == 1) {
      model_type = 1;
      set_text(data_file_name, "QDX71R.810");
    } else if (m->read_model == 0) {
      model_type = 0;
      set_text(data_file_name, "QDX71R.910");
    } else {
      set_text(data_file_name, "QDX71R.410");
      // read_blocks settles F1 against Sp again from the image it reads.
      if (reply[5] == '2')
        model_type = 3;
      else if (reply[5] == '3')
        model_type = 4;
      else
        model_type = sp_marked() ? 5 : 2;
      band_index = static_cast<uint8_t>(model_type - 2);
    }
    return 0;
  }

  if (reply_fits_model(reply, model_type)) return 0;
  if (ask_ok_cancel(model_warning_slot, general_message_colour, "WARNING !!", "Model Type is wrong. Overwrite ?"))
    return 0;
  if (send_byte(radio_ack) == 0 && expect_byte(radio_ack) == 0) {
    wait_tick();
    send_end_command();
  }
  return 3;
}

int ask_password(int direction) {
  uint8_t password[password_size];
  if (direction == 0) {
    int failures = 0;
    while (failures < 3) {
      help_topic = password_help_topic;
      type_password(password);
      if (pending_command == cmd_alt || pending_command == cmd_esc) break;
      if (pending_command != cmd_enter) continue;  // a hot key or a key that did not enter the field
      uint8_t command[1 + password_size];
      command[0] = radio_password_command;
      std::memcpy(command + 1, password, password_size);
      int sent = serial_send(command, sizeof command, false);
      explicit_bzero(command, sizeof command);
      explicit_bzero(password, sizeof password);
      if (sent == 0 && expect_byte(radio_ack) == 0) return 0;
      show_error_box("NG Password. Press any key.");
      wait_key();
      ++failures;
    }
    return 1;
  }

  if (ask_yes_no(need_password_slot, windows_colour, "Do you need a password ?", "")) {
    do {
      help_topic = password_help_topic;
      type_password(password);
    } while (pending_command == cmd_redraw);
    std::memcpy(radio_image + radio_password_at, password, password_size);
    radio_image[password_end_at] = 0;
    explicit_bzero(password, sizeof password);
  } else {
    std::memset(radio_image + radio_password_at, 0xFF, password_size);
  }
  return (pending_command == cmd_alt || pending_command == cmd_esc) ? 1 : 0;
}

int send_end_command() {
  if (send_byte(radio_end_command) != 0) return 1;
  return expect_byte(radio_ack);
}

int read_blocks() {
  for (int k = 0; k < radio_block_count * radio_block_length; k += radio_block_length) {
    pc::flush_keyboard();
    uint8_t command[4] = {radio_read_command, 0, 0, radio_block_length};
    put_address(command + 1, k);
    if (serial_send(command, sizeof command, false) != 0) return 1;
    uint8_t header[4];
    if (serial_receive(header, sizeof header) != 0) return 1;
    command[0] = radio_write_command;  // the radio's answer starts like a write of the block
    if (std::memcmp(header, command, sizeof header) != 0) return 1;
    if (serial_receive(transfer_image + k, radio_block_length) != 0) return 1;
    if (send_byte(radio_ack) != 0 || expect_byte(radio_ack) != 0) return 1;
    wait_tick();
    show_progress(image_size, k);
  }
  if (send_end_command() != 0) return 1;
  copy_transfer_to_image();
  if (model_type > 1 && sp_marked()) model_type = 5;
  else if (model_type == 5 && !sp_marked()) model_type = 2;
  show_progress(image_size, image_size);
  show_message_box("Done Reading The Radio Data.", "Press any key.");
  return 0;
}

int write_blocks() {
  for (int k = 0; k < radio_block_count * radio_block_length; k += radio_block_length) {
    pc::flush_keyboard();
    uint8_t command[4 + radio_block_length] = {radio_write_command, 0, 0, radio_block_length};
    put_address(command + 1, k);
    std::memcpy(command + 4, radio_image + k, radio_block_length);
    if (serial_send(command, sizeof command, false) != 0 || expect_byte(radio_ack) != 0) return 1;
    wait_tick();
    show_progress(image_size, k);
  }
  // Without the radio's answer to the end command the write is not known to have been taken.
  if (send_end_command() != 0) return 1;
  show_progress(image_size, image_size);
  show_message_box("Done Writing The PC Data.", "Press any key");
  return 0;
}

void show_transfer_window(int direction) {
  open_slot(window_slot);
  copy_slot(window_slot, screen_slot);
  draw_shadowed_box(window_slot, 22, 9, 36, 6, windows_colour);
  put_text_attr(window_slot, 33, 10, static_cast<uint8_t>(windows_colour | 0x80),
                direction == 0 ? "Now Data Reading." : "Now Data Writing.");
  put_hline_attr(window_slot, 22, 11, windows_colour, 36, "\xC7\xC4\xB6");
  put_text_attr(window_slot, 24, 12, windows_colour, "Block");
  put_text_attr(window_slot, 54, 12, windows_colour, "%");
  char bar[33];
  std::memset(bar, 176, 32);
  bar[32] = 0;
  put_text_attr(window_slot, 24, 13, windows_colour, bar);
  set_help_line(window_slot, "", "");
  show_slot(window_slot);
  show_progress(10, 0);
}

void show_progress(int total, int done) {
  if (total <= 0) return;
  if (done < 0) done = 0;
  if (done > total) done = total;
  char number[12];
  std::snprintf(number, sizeof number, "%3d", done / radio_block_length);
  put_text_direct(29, 12, number);
  std::snprintf(number, sizeof number, "%3d", done * 100 / total);
  put_text_direct(51, 12, number);
  int blocks = done * 32 / total;
  if (blocks > 0) fill_char_direct(24, 13, 219, blocks);
}

void radio_transfer(int direction) {
  uint8_t model_before = model_type;
  open_slot(screen_slot);
  if (!confirm_radio_ready(confirm_slot, direction)) {
    // Esc leaves the box for the caller's repaint.
    if (pending_command == cmd_esc)
      discard_slot(screen_slot);
    else
      show_slot(screen_slot);
    return;
  }
  show_wait_box(checking_model, "");

  for (;;) {
    int failed = send_program_command();
    serial_open(true);
    if (!failed) break;
    if (!ask_retry(check_connection)) {
      show_slot(screen_slot);
      return;
    }
  }

  for (;;) {
    int model = check_model(direction);
    if (model == 3) {
      show_slot(screen_slot);
      return;
    }
    if (model == 1) {
      if (!retry_connection(model_before)) return;
      continue;
    }
    if (model == 2) {
      send_byte(radio_nak);
      if (!ask_retry("Check Radio Type. Retry or Cancel ?")) {
        send_end_command();
        show_slot(screen_slot);
        return;
      }
      serial_discard_input();
      continue;
    }

    wait_tick();
    send_byte(radio_ack);
    uint8_t ignored;
    serial_receive(&ignored, 1);
    wait_tick();
    if (direction == 1 || password_protected == 1) {
      // The password's help while its boxes are up; the transfer's own afterwards.
      uint16_t topic = help_topic;
      help_topic = password_help_topic;
      int stop = ask_password(direction);
      help_topic = topic;
      if (stop) {
        show_slot(screen_slot);
        send_end_command();
        return;
      }
    }

    show_transfer_window(direction);
    int failed = direction == 0 ? read_blocks() : write_blocks();
    if (direction == 0 && model_type > 1 && (radio_image[aux_switch_at] & 7) == aux_auto_tel)
      radio_image[aux_switch_at] |= aux_none;
    if (!failed) {
      pending_command = cmd_esc;
      break;
    }
    if (!retry_connection(model_before)) return;
  }

  if (direction == 0 && model_type != model_before && merge_source_loaded == 1) clear_source_image();
  give_source_extension();
  if (model_type >= 2) band_index = static_cast<uint8_t>(model_type - 2);
  show_slot(screen_slot);
}
