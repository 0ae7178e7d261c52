// The field tables of a plan's header sections and system records, shared by its export and import.
#pragma once

#include <vector>

#include "plan/plan_fields.h"

namespace plan {

struct HeaderSection {
  const char* key;
  const Field* fields;
  int count;
};
// "feature options", "fixed call", "option signalling", "mode", "data".
const std::vector<HeaderSection>& header_section_table();

// The plain fields of the system records (the name, the lockout, the scan list, the fixed IDs and the ID
// blocks have their own keys).
extern const Field trunking_system_field_table[];
extern const int trunking_system_field_table_count;
extern const Field conventional_system_field_table[];
extern const int conventional_system_field_table_count;
// "Fix ID" columns "1st" and "2nd": ID, Call Indicator, Horn Alert, Opt Signalling.
extern const Field fix_id_field_table[2][4];
extern const char* const fix_id_column_names[2];
// "Block ID's": "Telephone", "TX Inhibit", "Decode", each with "Start" and "Stop".
extern const char* const block_id_names[3];
Field block_id_field(int block, int stop);

}  // namespace plan
