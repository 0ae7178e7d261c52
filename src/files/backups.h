// The backups folder: a copy of every radio Read that completed, so that nothing a radio held is lost when
// it is written over, and the log of the radios written (JSON lines). Written after the exchange has ended,
// so it takes no time on the line; a backup or log line that cannot be written is reported by the caller
// and never makes the Read fail, and no half file is ever left in the folder.
//
// A backup is named YYYYMMDD-HHMMSS-MODEL.EXT by the time it was taken, the model as the data file names it
// (HX-320, HX-310, HX-210-F1 .. HX-210-Sp) and the model's data-file extension; a second backup in the same
// second is YYYYMMDD-HHMMSS-MODEL-2.EXT, and so on, and no backup is ever overwritten. The folder keeps its
// newest backups_kept backups; the oldest go as new ones come.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

constexpr int backups_kept = 1000;
constexpr char backup_log_name[] = "written.jsonl";

// The model word of a backup's name.
const char* backup_model_word(int model);
// The name of the `sequence`-th backup (1 the first) of `model` taken in the second of `t`.
std::string backup_file_name(const pc::LocalTime& t, int model, int sequence);
// Whether `name` is a backup's name; `order` gets a key that sorts the backups oldest first.
bool is_backup_name(const std::string& name, std::string* order);

struct BackupOutcome {
  bool kept = false;      // the copy is in the folder, whole
  std::string name;       // its name there
  std::string path;       // the folder and the name
  std::string problem;    // not kept: why, naming the folder or file; empty when backups are turned off
  std::string reason;     // not kept: why, without the names ("No space left on device")
};

// Keeps a copy of the radio's memory (the 6144 bytes as they came from the radio) as a new-form data file of
// `model` (its identifier first) in `folder`, created when missing, taken at `t`; then removes the oldest
// backups beyond backups_kept. An empty `folder` (backups turned off) keeps nothing.
BackupOutcome keep_radio_backup(const std::string& folder, int model, const uint8_t* image, const pc::LocalTime& t);
// The same at the stand-in PC's current time, in the backups folder of the machine configuration.
BackupOutcome keep_radio_backup(int model, const uint8_t* image);

// Removes the oldest backups of `folder` beyond `keep` (files of other names stay); how many went.
int prune_backups(const std::string& folder, int keep);

// ---- the log of radios written ----

// `text` as a JSON string, quoted, with the characters JSON escapes escaped.
std::string json_string(const std::string& text);
// "2027-01-02T15:54:07" of `t`.
std::string log_time_text(const pc::LocalTime& t);
// Appends one line (a JSON object, without its line feed) to the log `path`, creating its folder and the
// file when missing. An empty string, else why it could not be written (the log is then as it was).
std::string append_log_line(const std::string& path, const std::string& object);
