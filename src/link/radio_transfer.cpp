#include "link/radio_transfer.h"

#include <cstdio>
#include <cstring>
#include <string.h>

#include "files/backups.h"
#include "files/data_file.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "pc/pc.h"
#include "radio/serial_line.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

// Slots of the transfer's windows.

constexpr uint16_t password_help_topic = 119;

constexpr char check_connection[] = "Check Connection. Retry or Cancel ?";
constexpr char checking_model[] = "Please wait for checking model type.";

// The inner width of the retry box, for the reason shown between its two lines.
constexpr int retry_box_inner_width = 40;

// A port that could not be opened is named between "Error !!" and the question.
bool ask_retry(const char* question) {
  char reason[retry_box_inner_width + 1];
  describe_port_problem(exchange_fault, retry_box_inner_width, reason, sizeof reason);
  return ask_retry_cancel(slot::transfer_retry, general_message_colour, "Error !!", question, reason) == 1;
}

void show_password_box() {
  open_slot(slot::password_box);
  draw_shadowed_box(slot::password_box, 27, 10, 21, 5, windows_colour);
  put_text_attr(slot::password_box, 29, 11, windows_colour, "Input Password !");
  put_hline_attr(slot::password_box, 27, 12, windows_colour, 21, "\xC7\xC4\xB6");
  show_slot(slot::password_box);
}

// Shows the password box and lets the user type; the typed characters, 0xFF where none was typed.
void type_password(uint8_t* password) {
  char buffer[password_size + 1];
  show_password_box();
  std::memset(buffer, 0, sizeof buffer);
  // The secret is shown as "*" while it is typed.
  edit_field_masked = 1;
  edit_field(32, 13, windows_colour, {password_size, field_any}, buffer);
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
  // The extension is written over the terminator that cut_extension left and is bounded by the
  // room remaining in `name`.
  std::snprintf(name + length, sizeof name - length, "%s", extension_of(model_type, true));
  set_text(source_file_name, name);
}

// ---- the screens as the exchange's user ----

// The transfer screens' working state, set afresh at every Read or Write.
struct TransferScreens {
  // The password's help while its boxes are up; the transfer's own afterwards.
  uint16_t topic_before_password = 0;
  bool password_topic_taken = false;
  // A Write's blocks that the radio acknowledged, the most of any try: what it holds of the image when the
  // Write is cancelled part of the way.
  int blocks_written = 0;
};
TransferScreens transfer_screens;

void take_password_topic() {
  if (!transfer_screens.password_topic_taken) transfer_screens.topic_before_password = help_topic;
  transfer_screens.password_topic_taken = true;
  help_topic = password_help_topic;
}

void give_back_password_topic() {
  if (transfer_screens.password_topic_taken) help_topic = transfer_screens.topic_before_password;
  transfer_screens.password_topic_taken = false;
}

int screen_retry(int question) {
  return ask_retry(question == question_check_radio_type ? "Check Radio Type. Retry or Cancel ?" : check_connection)
             ? 1
             : 0;
}

void screen_model_query_again() { show_wait_box(checking_model, ""); }

int screen_accept_model(int direction, const uint8_t* /*reply*/, bool fits) {
  if (direction == 0 || fits) return 1;
  return ask_ok_cancel(slot::model_warning, general_message_colour, "WARNING !!", "Model Type is wrong. Overwrite ?");
}

// Enter sends what was typed; Alt or Esc stops; a hot key or a key that did not enter the field asks again.
int screen_give_password(uint8_t* password) {
  // The topic is not given back here: screen_blocks_start does that, or radio_transfer when no
  // block was reached.
  take_password_topic();
  for (;;) {
    help_topic = password_help_topic;
    type_password(password);
    if (pending_command == cmd_alt || pending_command == cmd_esc) return 0;
    if (pending_command == cmd_enter) return 1;
  }
}

void screen_password_refused() {
  show_error_box("NG Password. Press any key.");
  wait_key();
}

int screen_write_password() {
  take_password_topic();
  // ask_password returns 1 for stop while the hook must return 1 for go on, hence the inversion
  // below.
  int stop = ask_password(1);
  give_back_password_topic();
  return stop ? 0 : 1;
}

void screen_blocks_start(int direction) {
  give_back_password_topic();
  show_transfer_window(direction);
}

void screen_block_done(int direction, int block) {
  if (direction == 1 && block + 1 > transfer_screens.blocks_written) transfer_screens.blocks_written = block + 1;
  show_progress(image_size, block * radio_block_length);
}

// A Write cancelled after some blocks went in leaves the radio with the first blocks of the image and
// the rest of what it held: say so.
void show_partial_write() {
  char line1[48];  // room for any int, though blocks_written is 2-47 here
  if (transfer_screens.blocks_written == 1)
    std::snprintf(line1, sizeof line1, "Only block 0 of %d was written.", radio_block_count);
  else
    std::snprintf(line1, sizeof line1, "Only blocks 0-%d of %d were written.", transfer_screens.blocks_written - 1,
                  radio_block_count);
  show_message_box(line1, "Write again to finish. Press any key.");
}

void screen_transfer_done(int direction) {
  show_progress(image_size, image_size);
  // The message stands on the screen the transfer started from: the progress window, larger than the
  // message box, would leave its bottom border and shadow beneath it.
  open_slot(slot::transfer_window);
  copy_slot(slot::transfer_window, slot::transfer_screen);
  show_slot(slot::transfer_window);
  if (direction == 0)
    show_message_box("Done Reading The Radio Data.", "Press any key.");
  else
    show_message_box("Done Writing The PC Data.", "Press any key");
}

// The order must follow the members of ExchangeUser. Some hooks share a signature, such as
// blocks_start and transfer_done, so swapping those would still compile.
const ExchangeUser screen_user = {
    screen_retry,         screen_model_query_again, screen_accept_model, screen_give_password,
    screen_password_refused, screen_write_password, screen_blocks_start, screen_block_done,
    screen_transfer_done,
};

// ---- an ending signal during the exchange ----
// The exchange stops at its next point where the radio takes the end command and sends it; at a question
// or the password box (the radio waits for a command) the way out sends it. Then the program ends. The
// action is set only while the exchange runs.
void stop_at_signal(int /*sig*/) { exchange_stop_requested = 1; }

void stop_way_out(int /*sig*/) {
  if (exchange_end_acknowledged) return;
  serial_discard_input();
  send_end_command();
}

const pc::StopAction transfer_stop = {stop_at_signal, stop_way_out};

}  // namespace

// Occupies `slot` and `slot + 1`. Cancel and Esc both return 0; a caller that must tell them apart
// looks at pending_command.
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
        // With two buttons, either arrow simply moves to the other one; Enter then takes the
        // highlighted answer.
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

int ask_password(int direction) {
  if (direction == 0) {
    exchange_user = &screen_user;
    return give_read_password();
  }
  uint8_t password[password_size];
  if (ask_yes_no(slot::need_password, windows_colour, "Do you need a password ?", "")) {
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

void show_transfer_window(int direction) {
  open_slot(slot::transfer_window);
  copy_slot(slot::transfer_window, slot::transfer_screen);
  draw_shadowed_box(slot::transfer_window, 22, 9, 36, 6, windows_colour);
  put_text_attr(slot::transfer_window, 33, 10, static_cast<uint8_t>(windows_colour | 0x80),
                direction == 0 ? "Now Data Reading." : "Now Data Writing.");
  put_hline_attr(slot::transfer_window, 22, 11, windows_colour, 36, "\xC7\xC4\xB6");
  put_text_attr(slot::transfer_window, 24, 12, windows_colour, "Block");
  put_text_attr(slot::transfer_window, 54, 12, windows_colour, "%");
  char bar[33];
  std::memset(bar, 176, 32);
  bar[32] = 0;
  put_text_attr(slot::transfer_window, 24, 13, windows_colour, bar);
  set_help_line(slot::transfer_window, "", "");
  show_slot(slot::transfer_window);
  show_progress(10, 0);
}

// Block number, percentage and bar are all rounded down: 2560 of 6144 bytes gives block 20, 41 %
// and 13 of 32 cells. Cells are only ever filled, so an emptier bar needs show_transfer_window
// again.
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

void reset_link_state() {
  transfer_screens = TransferScreens{};
  password_protected = 0;
  std::memset(last_model_reply, 0, sizeof last_model_reply);
  exchange_fault = ExchangeFault{};
  exchange_end_acknowledged = false;
  exchange_stop_requested = 0;
  exchange_user = nullptr;
  serial_short_timeout = 0;
  serial_count = 0;
  serial_abort = 0;
}

void radio_transfer(int direction) {
  uint8_t model_before = model_type;
  open_slot(slot::transfer_screen);
  if (!confirm_radio_ready(slot::transfer_confirm, direction)) {
    // Esc leaves the box for the caller's repaint.
    if (pending_command == cmd_esc)
      discard_slot(slot::transfer_screen);
    else
      show_slot(slot::transfer_screen);
    return;
  }
  show_wait_box(checking_model, "");
  transfer_screens.password_topic_taken = false;
  transfer_screens.blocks_written = 0;
  exchange_stop_requested = 0;
  pc::set_stop_action(&transfer_stop);
  int result = radio_exchange(direction, &screen_user);
  // Stopped by a signal: the exchange has sent the end command; clearing the action ends the program as
  // the signal ends it.
  pc::set_stop_action(nullptr);
  give_back_password_topic();
  int written = transfer_screens.blocks_written;
  if (direction == 1 && result == exchange_cancelled && written > 0 && written < radio_block_count)
    show_partial_write();

  // Only a complete Read names the data after the radio's model; one that did not complete leaves the
  // file names as they were, so the next Save does not put the old data under another file's name.
  if (result == exchange_done) {
    pending_command = cmd_esc;
    if (direction == 0) {
      // A copy of what the radio held; one that cannot be kept is told, and the Read stands.
      BackupOutcome backup = keep_radio_backup(model_type, transfer_image);
      if (!backup.kept && !backup.problem.empty())
        show_message_box("The backup copy was not written:", backup.reason.substr(0, 38).c_str());
      if (model_type != model_before && merge_source_loaded == 1) clear_source_image();
      set_text(data_file_name, "QDX71R");
      std::strcat(data_file_name, extension_of(model_type, false));
    }
    give_source_extension();
    if (is_400_mhz(model_type)) band_index = static_cast<uint8_t>(band_of_400_model(model_type));
  }
  show_slot(slot::transfer_screen);
}
