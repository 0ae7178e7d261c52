#include "ui/printer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/pc.h"
#include "pc/printer.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

PrintJobs print_jobs;

namespace {

// Breaks `text` into at most two lines of `width` characters, at a blank where one is near enough.
void split_reason(const char* text, char* first, char* second, int width) {
  size_t length = std::strlen(text);
  size_t cut = length;
  if (length > static_cast<size_t>(width)) {
    cut = static_cast<size_t>(width);
    for (size_t i = cut; i > static_cast<size_t>(width) / 2; --i)
      if (text[i] == ' ') {
        cut = i;
        break;
      }
  }
  std::snprintf(first, static_cast<size_t>(width) + 1, "%.*s", static_cast<int>(cut), text);
  const char* rest = text + cut;
  while (*rest == ' ') ++rest;
  std::snprintf(second, static_cast<size_t>(width) + 1, "%s", rest);
}

// The job could not be delivered: the error box with the reason, two beeps and a key.
void show_print_failure(const char* why) {
  constexpr int col = 20, row = 8, width = 40, height = 9, inner = width - 2;
  uint8_t a = general_message_colour;
  char first[inner + 1], second[inner + 1];
  split_reason(why[0] ? why : "the printer did not take it", first, second, inner);
  beep(2);
  if (open_slot(slot::message_box) == 0) {
    set_help_line(slot::message_box, "", "");
    draw_shadowed_box(slot::message_box, col, row, width, height, a);
    const char* texts[5] = {"Error !", "Print Out Failed.", first, second, "Press any key."};
    const int rows[5] = {10, 11, 12, 13, 15};
    for (int i = 0; i < 5; ++i) put_text_centred(slot::message_box, col + 1, rows[i], inner, a, texts[i]);
    show_slot(slot::message_box);
  }
  wait_key();
}

}  // namespace

// The screen under the wait box of a print job.


bool print_job_registered(int type) {
  switch (type) {
    case print_job_help_text: return print_jobs.help_text != nullptr;
    case print_job_edit_data: return print_jobs.edit_data != nullptr;
    case print_job_tuning_data: return print_jobs.tuning_data != nullptr;
    default: return false;
  }
}

void run_print_job(int type, int help_page) {
  static const char* const what[3] = {"the HELP file.", "the Edit Data.", "the tuning data."};
  if (!print_job_registered(type)) return;
  // The wait box is wider than the message box that follows it: the screen under it comes back first, or
  // its right edge would stand beside the message box's.
  bool kept = open_slot(slot::print_backdrop) == 0;
  show_wait_box("Please wait for printing", what[type]);
  int printed = type == print_job_help_text   ? print_jobs.help_text(help_page)
                : type == print_job_edit_data ? print_jobs.edit_data()
                                              : print_jobs.tuning_data();
  if (printed)
    finish_print_job(kept ? slot::print_backdrop : -1);
  else if (kept)
    discard_slot(slot::print_backdrop);
}

int wait_for_printer(int s) {
  while (!printer_ready()) {
    beep(1);
    if (!ask_ok_cancel(s, general_message_colour, "Error !!", "Printer not ready.")) return 0;
  }
  return 1;
}

int finish_print_job(int backdrop_slot) {
  std::string why;
  // The end of the job waits for a printer command to finish: the wait box stays up until then.
  int ended = pc::printer_end_job(&why);
  if (backdrop_slot >= 0) show_slot(backdrop_slot);
  if (ended == 0) {
    show_message_box("Print Out Complete.", "Press any key.");
    return 0;
  }
  show_print_failure(why.c_str());
  return 1;
}

void print_dialog(int s, int type, int help_page) {
  static const char* const questions[3] = {"Help file print out.", "Edit data print out.", "Tuning data print out."};
  // Nothing to print in this program: nothing to ask, as if the question had been left with Esc.
  if (!print_job_registered(type)) {
    pending_command = cmd_esc;
    return;
  }
  // Like the hot-key windows, the dialog keeps F3, F4 and F5 from opening theirs over it (the File menu
  // opens it too).
  uint8_t busy = hot_key_busy;
  hot_key_busy = 1;
  open_slot(s);
  if (ask_ok_cancel(s + 1, windows_colour, questions[type], "") && wait_for_printer(s + 1)) {
    open_slot(s + 1);
    run_print_job(type, help_page);
    show_slot(s + 1);
  }
  hot_key_busy = busy;
  // Esc leaves the screen under the dialog to the caller, which redraws on its way back.
  if (pending_command != cmd_esc)
    show_slot(s);
  else
    discard_slot(s);
}

void install_print_hot_key() {
  hot_key_windows.print = [] { print_dialog(slot::print_dialog, print_job_edit_data, 0); };
}
