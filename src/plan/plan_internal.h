// What the plan's YAML and CSV forms share: the group rows of both system kinds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace plan
