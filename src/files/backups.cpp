/*
 * Keeps dated copies of a radio's image in a folder, and builds the JSON strings and lines of a
 * log. keep_radio_backup takes a name from backup_file_name, writes the model identifier and the
 * image under it, then has prune_backups delete the oldest copies beyond the limit. Pruning
 * touches only names that is_backup_name accepts, so the name format is shared by writer and
 * reader and must change in both together.
 */
#include "files/backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "pc/config.h"
#include "pc/host_files.h"

namespace {

// Indexed by model number, in step with model_identifiers and extension_of.
const char* const model_words[model_count] = {"HX-320", "HX-310", "HX-210-F1", "HX-210-F2", "HX-210-F3", "HX-210-Sp"};
constexpr int stamp_length = 15;   // YYYYMMDD-HHMMSS

// A model out of range is named as model 1 (HX-310).
int known_model(int model) { return is_known_model(model) ? model : model_800; }

bool all_digits(const std::string& s, size_t from, size_t count) {
  // A count of 0 is refused, so an empty run never passes for a number.
  if (from + count > s.size() || count == 0) return false;
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

const char* backup_model_word(int model) { return model_words[known_model(model)]; }

// 5 March 2024, 07:08:09, HX-310 and sequence 2 give "20240305-070809-HX-310-2" plus the model's
// extension; sequence 1 gets no number. The remainders hold each field to its width, on which
// is_backup_name's fixed positions depend.
std::string backup_file_name(const pc::LocalTime& t, int model, int sequence) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  std::string name = std::string(stamp) + backup_model_word(model);
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "-" + a string.
  if (sequence > 1) {
    name += '-';
    name += std::to_string(sequence);
  }
  return name + extension_of(known_model(model), false);
}

bool is_backup_name(const std::string& name, std::string* order) {
  // The shortest length is 21: the stamp, a "-", at least one character and the extension. Testing
  // it first keeps the indexes and the substr calls below within the name.
  if (name.size() < stamp_length + 2 + 4 || !all_digits(name, 0, 8) || name[8] != '-' || !all_digits(name, 9, 6) ||
      name[stamp_length] != '-')
    return false;
  std::string extension = name.substr(name.size() - 4);
  // What lies between stamp and extension, such as "HX-310" or "HX-310-2".
  std::string middle = name.substr(stamp_length + 1, name.size() - stamp_length - 1 - 4);
  for (int m = 0; m < model_count; ++m) {
    // A match on extension alone does not settle the model: when the word differs, the loop goes
    // on to the next one.
    if (extension != extension_of(m, false)) continue;
    std::string word = model_words[m];
    long sequence = 0;
    if (middle == word) {
      sequence = 1;
    } else if (middle.size() > word.size() + 1 && middle.compare(0, word.size() + 1, word + "-") == 0 &&
               all_digits(middle, word.size() + 1, middle.size() - word.size() - 1) &&
               middle.size() - word.size() - 1 <= 6) {
      sequence = std::strtol(middle.c_str() + word.size() + 1, nullptr, 10);
    } else {
      continue;
    }
    if (order) {
      char key[16];
      // Padding makes text order follow number order: "0000002" sorts before "0000010", while the
      // bare names would put "-10" before "-2". At most six digits are accepted, so seven places
      // suffice. The name at the end separates models that share a second.
      std::snprintf(key, sizeof key, "%07ld", sequence);
      *order = name.substr(0, stamp_length) + key + name;
    }
    return true;
  }
  return false;
}

int prune_backups(const std::string& folder, int keep) {
  std::vector<std::string> names;
  if (!pc::list_files(folder, &names)) return 0;
  std::vector<std::pair<std::string, std::string>> backups;
  for (const std::string& name : names) {
    std::string order;
    if (is_backup_name(name, &order)) backups.emplace_back(order, name);
  }
  if (static_cast<int>(backups.size()) <= keep) return 0;
  // Ascending order keys put the oldest first, which is the end the loop removes from.
  std::sort(backups.begin(), backups.end());
  int removed = 0;
  // With 5 backups and keep 3, i runs over 0 and 1. A file that cannot be removed is not counted,
  // and the loop goes on.
  for (size_t i = 0; i + static_cast<size_t>(keep) < backups.size(); ++i)
    if (pc::remove_file(folder + "/" + backups[i].second) == 0) ++removed;
  return removed;
}

// An empty folder returns the default outcome with no problem text; other failures fill both
// reason and problem.
BackupOutcome keep_radio_backup(const std::string& folder, int model, const uint8_t* image, const pc::LocalTime& t) {
  BackupOutcome out;
  if (folder.empty()) return out;
  if (int err = pc::make_folders(folder)) {
    out.reason = pc::errno_text(err);
    out.problem = folder + ": " + out.reason;
    return out;
  }
  uint8_t bytes[identifier_size + image_size];
  // One corrected model serves both the identifier in the file and the word in its name, so the
  // two agree.
  int m = known_model(model);
  std::memcpy(bytes, model_identifiers[m], identifier_size);
  std::memcpy(bytes + identifier_size, image, image_size);
  for (int sequence = 1; sequence <= backups_kept; ++sequence) {
    std::string name = backup_file_name(t, m, sequence);
    std::string path = folder + "/" + name;
    int err = pc::write_new_file(path, bytes, sizeof bytes);
    // The name is taken, so the next sequence number is tried and the existing backup stays. Other
    // errors end the attempt, as a new name would not cure them.
    if (err == EEXIST) continue;
    if (err != 0) {
      out.reason = pc::errno_text(err);
      out.problem = path + ": " + out.reason;
      return out;
    }
    out.kept = true;
    out.name = name;
    out.path = path;
    // Only after the new copy is written, so a failed write costs no older backup.
    prune_backups(folder, backups_kept);
    return out;
  }
  out.reason = "every name of this second is taken";
  out.problem = folder + ": " + out.reason;
  return out;
}

BackupOutcome keep_radio_backup(int model, const uint8_t* image) {
  // An empty backups setting means that no copy is made, and this is not reported as a problem.
  if (pc::machine.backups.empty()) return BackupOutcome{};
  return keep_radio_backup(pc::machine.backups, model, image, pc::local_time());
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string log_time_text(const pc::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

// Returns "" when the line is written, else the path and the reason. `object` must hold no raw
// line break, or it would take up more than one line; json_string escapes those in its text.
std::string append_log_line(const std::string& path, const std::string& object) {
  size_t slash = path.rfind('/');
  // A bare file name, or one directly under "/", has no folder to make.
  if (slash != std::string::npos && slash > 0)
    if (int err = pc::make_folders(path.substr(0, slash))) return path.substr(0, slash) + ": " + pc::errno_text(err);
  if (int err = pc::append_whole_line(path, object + "\n")) return path + ": " + pc::errno_text(err);
  return "";
}
