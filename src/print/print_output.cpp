#include "print/print_output.h"

#include <cstdint>
#include <cstdio>

#include "pc/pc.h"
#include "pc/printer.h"

namespace {

constexpr uint8_t line_feed = 10;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t form_feed = 12;

const char* const month_names[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May ", "Jun.",
                                     "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

void send(uint8_t byte) { pc::printer_output(byte); }

}  // namespace

int printer_ready() { return (pc::printer_status() & pc::printer_not_busy) ? 1 : 0; }

const char* print_text(int newline, int indent, const char* text) {
  for (int i = 0; i < indent; ++i) send(' ');
  const char* p = text;
  while (*p && *p != '\n') send(static_cast<uint8_t>(*p++));
  if (newline == 1) print_newline();
  return *p == '\n' ? p + 1 : p;
}

void print_newline() {
  send(line_feed);
  send(carriage_return);
}

void print_form_feed() { send(form_feed); }

void print_date_time() {
  pc::LocalTime t = pc::local_time();
  int month = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  // Midnight's hour prints as 0; noon's as 12.
  int hour = t.hour < 12 ? t.hour : (t.hour == 12 ? 12 : t.hour - 12);
  char line[64];
  std::snprintf(line, sizeof line, "%s %d %d\t%2d:%02d %s", month_names[month], t.day, t.year, hour, t.minute,
                t.hour < 12 ? "AM" : "PM");
  print_text(1, 48, line);
}

void print_page_header(int page, const char* model_text) {
  char line[96];
  std::snprintf(line, sizeof line, "<< VANTREL %s Radio Programming Information >>", model_text);
  print_text(1, 5, line);
  std::snprintf(line, sizeof line, "Page : %d", page);
  print_text(1, 65, line);
  print_newline();
  print_date_time();
  print_newline();
}
