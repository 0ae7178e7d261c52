// One system's group table as CSV, for spreadsheets: a header row with the screen's column names, then a
// row per group. libcsv quotes and reads the cells, so names with commas, quotes or leading blanks survive.
// Bytes of a group record that no column names go into a last "raw" column, present only when needed.
#include <csv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "image/storage.h"
#include "plan/plan.h"
#include "plan/plan_fields.h"
#include "plan/plan_internal.h"
#include "state/state.h"

using namespace plan;

namespace {

std::string csv_cell(const std::string& text) {
  bool plain = !text.empty() && text.find_first_of(",\"\r\n") == std::string::npos && text.front() != ' ' &&
               text.back() != ' ';
  if (plain || text.empty()) return text;
  std::string out(text.size() * 2 + 2, '\0');
  size_t n = csv_write(out.data(), out.size(), text.data(), text.size());
  out.resize(n);
  return out;
}

struct Located {
  int at;      // image offset of the system's first group record
  int size;    // bytes per group record
  int count;
  bool trunking;
};
bool locate(const uint8_t* image, int n, Located* out) {
  int at = header_size;
  for (int m = 0; m < system_slots; ++m) {
    if (read_le_word(image + system_table_at + 2 * m) & table_unused_bit) continue;
    bool trunking = image[at] & system_trunking_bit;
    int repeaters = trunking ? count_value(image[at + repeater_count_at]) : 0;
    int groups = count_value(image[group_count_at + m]);
    int record = trunking ? trunking_record_size + repeater_entry_size * repeaters : conventional_record_size;
    int size = trunking ? trunking_group_size : conventional_group_size;
    if (m == n) {
      *out = {at + record, size, groups, trunking};
      return true;
    }
    at += record + size * groups;
  }
  return false;
}

// Applies the cells of one row to a group record; the problems named by cell.
struct Cell {
  std::string text;
  int column;   // 1-based character column in its line
};
using Row = std::vector<Cell>;

std::vector<std::string> raw_entries(const uint8_t* have, const uint8_t* want, int size) {
  std::vector<std::string> runs;
  for (int k = 1; k < size;) {
    if (have[k] == want[k]) {
      ++k;
      continue;
    }
    std::string run = std::to_string(k) + ":";
    while (k < size && have[k] != want[k]) {
      char b[4];
      std::snprintf(b, sizeof b, " %02X", want[k]);
      run += b;
      ++k;
    }
    runs.push_back(run);
  }
  return runs;
}

bool apply_raw(const std::string& text, uint8_t* g, int size, std::string* why) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    size_t colon = entry.find(':');
    char* stop = nullptr;
    std::string offset_text = colon == std::string::npos ? "" : entry.substr(0, colon);
    long at = colon == std::string::npos ? -1 : std::strtol(offset_text.c_str(), &stop, 0);
    if (at < 1 || !stop || (*stop && *stop != ' ')) {
      *why = quoted(entry) + " is no \"OFFSET: HEX ...\" entry";
      return false;
    }
    std::string hex = entry.substr(colon + 1);
    for (size_t i = 0; i < hex.size();) {
      if (hex[i] == ' ') {
        ++i;
        continue;
      }
      if (at >= size || i + 1 >= hex.size() || !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
          !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
        *why = quoted(entry) + " is no \"OFFSET: HEX ...\" entry of a group record (1-" + std::to_string(size - 1) + ")";
        return false;
      }
      g[at++] = static_cast<uint8_t>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
      i += 2;
    }
  }
  return true;
}

struct Reader {
  std::vector<Row> rows;
  Row row;
  std::vector<int> lines;   // the line each row starts on
};

// Where the cells of each line start, quotes taken into account.
std::vector<std::vector<int>> cell_columns(const std::string& text) {
  std::vector<std::vector<int>> lines(1, std::vector<int>{1});
  bool quoted_cell = false;
  int column = 1;
  for (size_t i = 0; i < text.size(); ++i, ++column) {
    char c = text[i];
    if (c == '"') quoted_cell = !quoted_cell;
    if (quoted_cell) continue;
    if (c == ',') lines.back().push_back(column + 1);
    if (c == '\n') {
      lines.emplace_back(std::vector<int>{1});
      column = 0;
    }
  }
  return lines;
}

}  // namespace

bool export_csv(const uint8_t* image, int model, int system, std::string* csv, std::string* why) {
  Located where;
  if (system < 1 || system > system_slots || !locate(image, system - 1, &where)) {
    *why = "system " + std::to_string(system) + " is not used";
    return false;
  }
  std::vector<std::string> columns = group_columns(model, where.trunking);
  std::vector<std::vector<std::string>> cells;
  bool any_raw = false;
  for (int k = 0; k < where.count; ++k) {
    const uint8_t* g = image + where.at + where.size * k;
    std::vector<std::pair<std::string, std::string>> row;
    group_row(g, model, where.trunking, &row);
    std::vector<std::string> line(columns.size() + 1);
    uint8_t fresh[conventional_group_size];
    std::memset(fresh, blank_byte, sizeof fresh);
    fresh[group_number_at] = g[group_number_at];
    bool shifted = false;
    for (auto& [key, value] : row) {
      for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c] == key) line[c] = scalar_of(value);
      std::string ignored;
      if (key == "-12.5") shifted = value == "true";
      else if (key != "Grp") apply_group_value(fresh, model, where.trunking, key, scalar_of(value), false, &ignored);
    }
    std::string ignored;
    apply_group_shift(fresh, model, shifted, &ignored);
    std::vector<std::string> raw = raw_entries(fresh, g, where.size);
    for (size_t i = 0; i < raw.size(); ++i) line.back() += (i ? "; " : "") + raw[i];
    any_raw = any_raw || !raw.empty();
    cells.push_back(line);
  }
  if (any_raw) columns.push_back("raw");
  csv->clear();
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "," + a string.
  for (size_t c = 0; c < columns.size(); ++c) {
    if (c) *csv += ',';
    *csv += csv_cell(columns[c]);
  }
  *csv += "\n";
  for (const auto& line : cells) {
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c) *csv += ',';
      *csv += csv_cell(line[c]);
    }
    *csv += "\n";
  }
  return true;
}

bool import_csv(const std::string& text, int model, int system, uint8_t* image, std::vector<PlanProblem>* problems) {
  size_t before = problems->size();
  auto problem = [&](int line, int column, const std::string& message) {
    problems->push_back({line, column, message});
  };
  Located where;
  if (system < 1 || system > system_slots || !locate(image, system - 1, &where)) {
    problem(0, 0, "system " + std::to_string(system) + " is not used");
    return false;
  }
  // The rows, as libcsv reads them.
  Reader reader;
  csv_parser parser;
  csv_init(&parser, CSV_STRICT | CSV_APPEND_NULL);
  auto on_cell = [](void* data, size_t length, void* context) {
    Reader* r = static_cast<Reader*>(context);
    r->row.push_back({std::string(static_cast<const char*>(data ? data : ""), data ? length : 0), 0});
  };
  auto on_row = [](int, void* context) {
    Reader* r = static_cast<Reader*>(context);
    r->rows.push_back(r->row);
    r->row.clear();
  };
  bool parsed = csv_parse(&parser, text.data(), text.size(), on_cell, on_row, &reader) == text.size() &&
                csv_fini(&parser, on_cell, on_row, &reader) == 0;
  if (!parsed) {
    // The line where the reading stopped.
    int line = 1;
    for (char c : text) line += c == '\n';
    problem(reader.rows.size() + 1 <= static_cast<size_t>(line) ? static_cast<int>(reader.rows.size()) + 1 : line, 0,
            std::string("CSV: ") + csv_strerror(csv_error(&parser)));
    csv_free(&parser);
    return false;
  }
  csv_free(&parser);
  std::vector<std::vector<int>> columns_of = cell_columns(text);
  // Rows to lines: a row starts on the line after the previous row's last (names hold no line ends, so
  // this is one line per row).
  for (size_t r = 0; r < reader.rows.size(); ++r)
    for (size_t c = 0; c < reader.rows[r].size(); ++c)
      reader.rows[r][c].column = r < columns_of.size() && c < columns_of[r].size() ? columns_of[r][c] : 1;
  if (reader.rows.empty()) {
    problem(1, 1, "no header row (" + std::to_string(group_columns(model, where.trunking).size()) + " columns: Grp, ...)");
    return false;
  }
  std::vector<std::string> known = group_columns(model, where.trunking);
  known.push_back("raw");
  const Row& header = reader.rows[0];
  int grp_column = -1, shift_column = -1;
  for (size_t c = 0; c < header.size(); ++c) {
    const std::string& name = header[c].text;
    if (std::find(known.begin(), known.end(), name) == known.end())
      problem(1, header[c].column, "unknown column " + quoted(name) + " for a " +
                                       (where.trunking ? "trunking" : "conventional") + " system of the " +
                                       plan_model_name(model));
    for (size_t d = 0; d < c; ++d)
      if (header[d].text == name) problem(1, header[c].column, "column " + quoted(name) + " is given twice");
    if (name == "Grp") grp_column = static_cast<int>(c);
    if (name == "-12.5") shift_column = static_cast<int>(c);
  }
  if (grp_column < 0) problem(1, 1, "the header names no \"Grp\" column");
  if (problems->size() != before) return false;

  // Each row into a record of its own first.
  struct Group {
    int number;
    std::vector<uint8_t> bytes;
  };
  std::vector<Group> groups;
  std::vector<int> line_of_group(251, 0);
  for (size_t r = 1; r < reader.rows.size(); ++r) {
    const Row& row = reader.rows[r];
    int line = static_cast<int>(r) + 1;
    if (row.size() == 1 && row[0].text.empty()) continue;   // an empty line
    if (row.size() != header.size()) {
      problem(line, 0, "row " + std::to_string(line) + " has " + std::to_string(row.size()) + " cells, the header " +
                           std::to_string(header.size()));
      continue;
    }
    long number;
    const Cell& grp = row[static_cast<size_t>(grp_column)];
    if (!parse_int(grp.text, &number) || number < 1 || number > max_group_count) {
      problem(line, grp.column, "Grp: a group number (1-250) expected, not " + quoted(grp.text));
      continue;
    }
    if (line_of_group[static_cast<size_t>(number)]) {
      problem(line, grp.column, "group " + std::to_string(number) + " is listed twice (first on line " +
                                    std::to_string(line_of_group[static_cast<size_t>(number)]) + ")");
      continue;
    }
    line_of_group[static_cast<size_t>(number)] = line;
    Group g{static_cast<int>(number), std::vector<uint8_t>(static_cast<size_t>(where.size), blank_byte)};
    g.bytes[group_number_at] = static_cast<uint8_t>(number);
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string& key = header[c].text;
      if (key == "Grp" || key == "-12.5" || row[c].text.empty()) continue;
      std::string why;
      bool ok = key == "raw" ? apply_raw(row[c].text, g.bytes.data(), where.size, &why)
                             : apply_group_value(g.bytes.data(), model, where.trunking, key, row[c].text, false, &why);
      if (!ok) problem(line, row[c].column, key + ": " + why);
    }
    if (shift_column >= 0 && !row[static_cast<size_t>(shift_column)].text.empty()) {
      const Cell& cell = row[static_cast<size_t>(shift_column)];
      std::string why;
      if (cell.text != "true" && cell.text != "false")
        problem(line, cell.column, "-12.5: true or false expected, not " + quoted(cell.text));
      else if (!apply_group_shift(g.bytes.data(), model, cell.text == "true", &why))
        problem(line, cell.column, "-12.5: " + why);
    }
    groups.push_back(g);
  }
  if (problems->size() != before) return false;

  // The system's groups replaced through the storage operations, in the working image.
  uint8_t kept[image_size];
  std::memcpy(kept, radio_image, image_size);
  uint8_t kept_model = model_type;
  uint16_t kept_free = free_area_count;
  std::memcpy(radio_image, image, image_size);
  model_type = static_cast<uint8_t>(model);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  int n = system - 1;
  int needed = image_size - header_size - free_area_bytes() - where.size * where.count +
               where.size * static_cast<int>(groups.size());
  bool ok = needed <= free_area_size;
  if (!ok) problem(0, 0, "the table needs " + std::to_string(needed) + " bytes of the " + std::to_string(free_area_size) +
                             " the radio holds");
  if (ok) {
    for (int k = 0; k < max_group_count; ++k)
      if (group_exists(n, k)) delete_group(n, k);
    for (const Group& g : groups) add_group(n, g.number - 1);
    for (const Group& g : groups) {
      int at = group_address(n, g.number - 1) - image_address_base;
      std::memcpy(radio_image + at, g.bytes.data(), g.bytes.size());
    }
    std::memcpy(image, radio_image, image_size);
  }
  std::memcpy(radio_image, kept, image_size);
  model_type = kept_model;
  free_area_count = kept_free;
  return ok;
}
