// src/plan, radio plans as text: the whole image of a data file as a YAML plan in the screens' own terms,
// its import into a new image or onto an existing one, one system's table as CSV, and the differences
// between two images in the plan's terms. Used by qdxtool only; it sits above the editors and the link.
//
// Exact: for every image that the image check accepts, export then import gives the same 6144 bytes. Bytes
// and bits that no field of the plan names are kept in `raw:` entries, written only where they differ from
// what the import makes of the fields alone. The radio's password is never written into a plan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int plan_format_version = 1;

// One problem of a plan: LINE and COLUMN 1-based, 0 when the problem has no place in the text.
struct PlanProblem {
  int line = 0;
  int column = 0;
  std::string message;
};
// "PLAN.yaml:LINE:COLUMN: message", or "PLAN.yaml: message" without a place.
std::string problem_text(const std::string& file, const PlanProblem& problem);

// The model words of plans: "HX-320", "HX-310", "HX-210 F1", "HX-210 F2", "HX-210 F3", "HX-210 Sp".
const char* plan_model_name(int model);
int plan_model_of(const std::string& name);   // -1 for none

// One node of a plan as the exporter builds it: a scalar (its text as written), a block map, a flow map
// (one line) or a list of maps.
struct PlanNode {
  enum Kind { scalar, map, flow, list };
  Kind kind = scalar;
  std::string key;
  std::string value;
  std::vector<PlanNode> children;
};

// The plan of an image of `model`; false, with the image check's lines in *refusal, for an image the check
// refuses.
bool image_plan(const uint8_t* image, int model, PlanNode* plan, std::vector<std::string>* refusal);
// The plan as YAML text.
std::string plan_yaml(const PlanNode& plan);
// Both in one.
bool export_plan(const uint8_t* image, int model, std::string* yaml, std::vector<std::string>* refusal);

// ---- The systems of a source file ----
// The top-level key that marks the plan of a source set ("source set: true"); import refuses such a plan.
constexpr const char source_set_key[] = "source set";
// One non-empty system of a source set: its number (1-20), its storage block and the group count with it.
struct SourceSystemBlock {
  int number = 0;
  const uint8_t* block = nullptr;
  long size = 0;
  uint8_t group_count = 0;
};
// The plan of a source set of `model`: the marker, the model and `systems:`, each system written as the
// plan of an image writes it (without System Lockout, which a source block does not hold). False, with the
// source check's lines in *refusal, when a block is not one whole system or the model is not named.
bool export_source_plan(int model, const std::vector<SourceSystemBlock>& systems, std::string* yaml,
                        std::vector<std::string>* refusal);

struct PlanTarget {
  const uint8_t* onto = nullptr;       // the image a partial plan is applied to; nullptr for a complete plan
  int onto_model = -1;
  const uint8_t* password = nullptr;   // the 10 password bytes (0xFF where none typed) from a password file
  bool password_if_set = false;        // the password serves a plan that says "set" and is no fault otherwise
};
// Reads a plan. On success the image and its model; else every problem found, and `image` untouched.
bool import_plan(const std::string& yaml, const PlanTarget& target, uint8_t* image, int* model,
                 std::vector<PlanProblem>* problems);

// What differs between two images, one line per change in the plan's terms.
std::vector<std::string> plan_differences(const uint8_t* a, int model_a, const uint8_t* b, int model_b);
// "0x0123: 4F -> 50" per differing byte.
std::vector<std::string> byte_differences(const uint8_t* a, const uint8_t* b);

// ---- One system's group table as CSV ----
// The table of used system `system` (1-32) of the image: a header row and one row per group. False, with
// why, when the system is not used.
bool export_csv(const uint8_t* image, int model, int system, std::string* csv, std::string* why);
// Replaces the groups of system `system` of the image by the rows of a CSV table; every problem as
// "row N: ..." (line and column of the CSV text); the image untouched on failure.
bool import_csv(const std::string& csv, int model, int system, uint8_t* image, std::vector<PlanProblem>* problems);
