// qdxtool report FILE: the edit-data report of a data file, as the companion prints it, on standard output as
// the printer's text or as a PDF.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "image/model.h"
#include "pc/pc.h"
#include "pc/printer.h"
#include "print/report.h"
#include "state/state.h"
#include "tool/commands.h"
#include "tool/tool_common.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool report FILE [--pdf OUT.pdf] [--date \"YYYY-MM-DD HH:MM\"]\n"
    "Prints the edit-data report of the data file FILE, the report that File > Print (F5) of the main\n"
    "program prints: feature options, test frequencies and the list of systems, then the system data,\n"
    "repeaters and group table of every used system. It goes to standard output as the printer's text\n"
    "(lines end with a line feed, pages with a form feed).\n"
    "  --pdf OUT.pdf         write it as the PDF OUT.pdf instead (replaced when it is there), a page per\n"
    "                        printed page, as the PDF printer of LPT1 makes it, on the paper of the\n"
    "                        machine configuration ([printer] paper in machine.ini)\n"
    "  --date \"YYYY-MM-DD HH:MM\"   the date and time of the page headers instead of the current ones\n"
    "The File Name line shows the name of FILE; a temporary data file (qdx.tmp) shows the data file name\n"
    "it holds. A file that does not name its model is taken by its extension.\n"
    "Exit status: 0 printed, 2 FILE cannot be read or is no data file, or OUT.pdf cannot be written,\n"
    "64 wrong arguments.\n";

// The clock of the page headers: the real one, or the --date given.
class ReportPc : public pc::HostBackend {
 public:
  pc::LocalTime local_time() override { return fixed ? date : HostBackend::local_time(); }
  bool fixed = false;
  pc::LocalTime date{};
};
ReportPc report_pc;

struct ReportOptions {
  std::string file;
  std::string pdf;
  bool pdf_given = false;
  std::string date;
  bool date_given = false;
};

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "YYYY-MM-DD HH:MM", a date DOS can hold (1980-2107); false for anything else.
bool parse_report_date(const char* text, pc::LocalTime* t) {
  static const char form[] = "dddd-dd-dd dd:dd";
  if (std::strlen(text) != sizeof form - 1) return false;
  for (size_t i = 0; form[i]; ++i)
    if (form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return false;
  auto number = [text](int at, int digits) {
    int n = 0;
    for (int i = 0; i < digits; ++i) n = n * 10 + (text[at + i] - '0');
    return n;
  };
  int year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2);
  static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || hour > 23 || minute > 59) return false;
  int days = month_days[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
  if (day < 1 || day > days) return false;
  *t = {year, month, day, hour, minute, 0, 0};
  return true;
}

bool ends_with_pdf(const char* name) {
  size_t n = std::strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".pdf") == 0;
}

// The model of a file that names none: by its extension (".810", ".910", ".41x"); -1 when it tells none.
int model_of_extension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return -1;
  switch (name[dot + 1]) {
    case '8': return model_800;
    case '9': return model_900;
    case '4': return model_400_f1;
    default: return -1;
  }
}

// Standard output as the printer's text: the line ends (LF CR) as line feeds, form feeds as they are.
int write_report_text(const std::string& printed) {
  std::string text;
  text.reserve(printed.size());
  for (size_t i = 0; i < printed.size(); ++i) {
    text += printed[i];
    if (printed[i] == '\n' && i + 1 < printed.size() && printed[i + 1] == '\r') ++i;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return fail(exit_unreadable, std::string("standard output: ") + std::strerror(errno));
  return 0;
}

int command_report(const ReportOptions& o) {
  if (o.pdf_given && !ends_with_pdf(o.pdf.c_str())) throw UsageError("--pdf takes a file name ending in .pdf");
  // The printer fills strftime fields of a PDF name; this one is written as it is given.
  if (o.pdf.find('%') != std::string::npos) throw UsageError("--pdf takes a name without %");
  if (o.date_given) {
    if (!parse_report_date(o.date.c_str(), &report_pc.date))
      throw UsageError("--date takes \"YYYY-MM-DD HH:MM\", a date from 1980 to 2107, not \"" + o.date + "\"");
    report_pc.fixed = true;
  }
  pc::MachineConfig config;
  if (o.pdf_given) config = machine_config(false);
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(o.file, &file, &p)) return status;
  if (file.kind == FileKind::source)
    return fail(exit_unreadable, o.file + ": a source file holds systems, not a radio's image: " +
                                     "the report is of a data file");
  int model = p.data.model >= 0 ? p.data.model : model_of_extension(file.name);
  if (model < 0) return fail(exit_unreadable, o.file + ": the file does not name its model");
  select_model(model);
  std::memcpy(radio_image, p.data.image, image_size);
  if (p.data.names) {
    std::memcpy(data_file_name, p.data.names, file_name_size);
    data_file_name[file_name_size - 1] = 0;
  } else {
    set_text(data_file_name, file.name.c_str());
  }
  pc::set_backend(&report_pc);

  if (!o.pdf_given) {
    std::string printed;
    pc::printer_capture = &printed;
    print_edit_data();
    pc::printer_end_job(nullptr);
    pc::printer_capture = nullptr;
    return write_report_text(printed);
  }
  pc::machine.paper = config.paper;
  pc::attach_printer(o.pdf.c_str());
  if (!(pc::printer_status() & pc::printer_not_busy))
    return fail(exit_unreadable, o.pdf + ": its folder is not there or cannot be written");
  print_edit_data();
  std::string why;
  if (pc::printer_end_job(&why) != 0) return fail(exit_unreadable, o.pdf + ": " + why);
  return 0;
}

}  // namespace

void register_report(CLI::App& app) {
  static ReportOptions o;
  CLI::App* command = add_command(
      app, "report", "report FILE [--pdf OUT.pdf] [--date \"YYYY-MM-DD HH:MM\"]   print the edit-data report", usage);
  add_file_argument(command, &o.file);
  command->add_option("--pdf", o.pdf)->each([](const std::string&) { o.pdf_given = true; });
  command->add_option("--date", o.date)->each([](const std::string&) { o.date_given = true; });
  on_run(command, [] { return command_report(o); });
}

}  // namespace tool
