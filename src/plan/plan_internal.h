// What the plan's YAML and CSV forms share: the group rows of both system kinds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "plan/plan_fields.h"



namespace plan {

extern const Field trunking_group_fields[];
extern const int trunking_group_field_count;
extern const Field conventional_group_fields[];
extern const int conventional_group_field_count;

// The keys of a group row of the model's screen, "Grp" first.
std::vector<std::string> group_columns(int model, bool trunking);
// The values of group record `g` by key, as the plan writes them (names quoted); a value the plan cannot give
// is left out.
void group_row(const uint8_t* g, int model, bool trunking, std::vector<std::pair<std::string, std::string>>* row);
// Writes one value of a row (not "Grp") into group record `g`; false with why.
bool apply_group_value(uint8_t* g, int model, bool trunking, const std::string& key, const std::string& text,
                       bool is_null, std::string* why);
// "-12.5": true on a group whose FCC channel is set.
bool apply_group_shift(uint8_t* g, int model, bool shifted, std::string* why);
// A plan value as plain text (a YAML scalar, a CSV cell): quoted texts without their quotes.
std::string scalar_of(const std::string& value);

}  // namespace plan

namespace plan {

// A plan as import reads it: from YAML text through yaml-cpp, or straight from the export's nodes.
struct InMark {
  int line = -1;   // 0-based
  int column = -1;
  bool is_null() const { return line < 0; }
};
struct InNode {
  enum Type { null_node, scalar_node, sequence_node, map_node };
  Type type = null_node;
  std::string text;
  std::vector<InNode> items;   // a sequence's items; a map's keys and values in turn
  InMark mark;
  bool IsNull() const { return type == null_node; }
  bool IsScalar() const { return type == scalar_node; }
  bool IsSequence() const { return type == sequence_node; }
  bool IsMap() const { return type == map_node; }
  const std::string& Scalar() const { return text; }
  InMark Mark() const { return mark; }
  // The value of `key` in a map, nullptr when absent.
  const InNode* find(const std::string& key) const {
    if (type != map_node) return nullptr;
    for (size_t i = 0; i + 1 < items.size(); i += 2)
      if (items[i].type == scalar_node && items[i].text == key) return &items[i + 1];
    return nullptr;
  }
};

}  // namespace plan

// import_plan on a plan's nodes (built by the export, without text in between).
bool import_plan_node(const plan::InNode& root, const PlanTarget& given, uint8_t* image, int* model,
                      std::vector<PlanProblem>* problems);
