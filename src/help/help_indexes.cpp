#include "help/help_indexes.h"

#include <iterator>

namespace {

constexpr HelpEntryKind T = help_entry_topic;
constexpr HelpEntryKind S = help_entry_sub;
constexpr HelpEntryKind F = help_entry_full;

const HelpEntry general_entries[] = {
    {S, 10, "File"}, {S, 11, "Model"}, {S, 12, "Edit"}, {S, 13, "Program"}, {S, 14, "Setup"}, {S, 15, "Help"},
};

const HelpEntry file_entries[] = {
    {T, 2, "New"},    {T, 3, "Load"},  {T, 4, "Save"},      {T, 5, "Save As"},
    {T, 6, "Delete"}, {T, 7, "Print"}, {T, 8, "Go to DOS"}, {T, 9, "Exit"},
};

const HelpEntry model_entries[] = {{T, 10, "HX-310"}, {T, 11, "HX-320"}, {T, 12, "HX-210"}};

const HelpEntry edit_entries[] = {
    {T, 13, "Test Frequency"},     {S, 121, "Feature Option"},  {T, 45, "System Merge"},
    {S, 123, "System Information"}, {T, 47, "Embedded Message"},
};

const HelpEntry program_entries[] = {
    {T, 104, "Read From Radio"}, {T, 105, "Write To Radio"}, {S, 132, "Test Mode"}, {T, 119, "Password"},
};

const HelpEntry setup_entries[] = {{T, 120, "Communication Port"}, {S, 141, "Display Color"}, {T, 121, "Help Path"}};

const HelpEntry help_entries[] = {{F, 0, "General Help"}, {F, 1, "Keyboard Help"}};

const HelpEntry feature_entries[] = {
    {S, 1210, "Option Signalling"},
    {S, 1211, "Mode"},
    {S, 1212, "Data"},
    {T, 14, "Time Out Timer(Dispatch)"},
    {T, 15, "Time Out Timer(TEL)"},
    {T, 16, "Drop Out Delay Time"},
    {T, 17, "Dwell Time"},
    {T, 18, "Transpond Delay Time"},
    {T, 19, "TX Inhibit Time"},
    {T, 20, "Aux Switch"},
    {T, 21, "Scan Switch"},
    {T, 22, "Revert System Type"},
    {T, 23, "Free System Ring Back"},
    {T, 24, "Clear To Talk"},
    {T, 25, "System Search"},
    {T, 26, "Display Character"},
    {T, 27, "Minimum Volume"},
    {T, 28, "Off Hook Scan"},
    {T, 29, "Off Hook Horn Alert"},
    {T, 30, "Off Hook Decode"},
    {T, 31, "Access Logic Signal"},
    {T, 32, "Horn Alert Logic Signal"},
};

const HelpEntry system_information_entries[] = {
    {T, 46, "System Information"}, {S, 1231, "Trunking"}, {S, 1232, "Conventional"},
};

const HelpEntry test_mode_entries[] = {
    {T, 106, "System Frequency"},   {T, 107, "Group Tone"},         {T, 108, "Receive Audio Level"},
    {T, 109, "Squelch"},            {T, 110, "Receive Sensitivity"}, {T, 111, "RF Power"},
    {T, 112, "Maximum Deviation"},  {T, 113, "DQT Balance"},         {T, 114, "QT Fine Deviation"},
    {T, 115, "DQT Fine Deviation"}, {T, 116, "LTR Code Fine Deviation"}, {T, 117, "Frequency Adjustment"},
    {T, 118, "Print Tuning Data"},
};

const HelpEntry display_colour_entries[] = {
    {T, 95, "Black & White Color"},       {T, 96, "Display Back Color"},  {T, 97, "Input Data Color"},
    {T, 98, "Feature Highlight Color"},   {T, 99, "Screen Border Info. Color"},
    {T, 100, "Windows Menu Color"},       {T, 101, "General Message Color"},
    {T, 102, "Windows Color"},            {T, 103, "Help Window Color"},
};

const HelpEntry signalling_entries[] = {
    {T, 33, "Alert"},  {T, 34, "Transpond"},        {T, 35, "Dead Beat Disable"},
    {T, 36, "Decode"}, {T, 37, "Auto Reset Timer"}, {T, 38, "Reset Timer"},
};

const HelpEntry mode_entries[] = {{T, 39, "Dealer"}, {T, 40, "Tuning"}, {T, 41, "Main Program"}, {T, 42, "Clone"}};

const HelpEntry data_entries[] = {{T, 43, "Data System/Group"}, {T, 44, "Data PTT with QT/DQT"}};

const HelpEntry trunking_entries[] = {
    {T, 48, "System Name"},
    {T, 49, "System Lockout"},
    {T, 50, "Scan List"},
    {T, 51, "Scan Weight"},
    {T, 52, "Auto Telephone Search"},
    {T, 53, "TA Busy Channel Lockout"},
    {T, 54, "Fixed ID"},
    {T, 55, "Fixed Call Indicator"},
    {T, 56, "Fixed Horn Alert"},
    {T, 57, "Fixed Option Signalling"},
    {T, 58, "Block Telephone ID's"},
    {T, 59, "Block TX Inhibit ID's"},
    {T, 60, "Block Decode ID's"},
    {T, 61, "Encode ID"},
    {T, 62, "Decode ID"},
    {T, 63, "Group Name"},
    {T, 64, "Call"},
    {T, 65, "Horn"},
    {T, 66, "Option Signalling"},
    {T, 67, "Group Scan Lockout"},
    {T, 68, "Transpond"},
    {T, 69, "Talk Around"},
    {T, 70, "Data"},
    {T, 122, "Fixed Revert Call "},
    {S, 12310, "Repeater"},
    {T, 123, "Group Copy"},
    {T, 124, "Jump Group"},
};

const HelpEntry conventional_entries[] = {
    {T, 71, "System Name"},
    {T, 72, "System Lockout"},
    {T, 73, "Scan List"},
    {T, 74, "FCC Ch Number"},
    {T, 75, "-12.5 kHz Shift"},
    {T, 76, "RX Frequency"},
    {T, 77, "TX Frequency"},
    {T, 78, "Encode"},
    {T, 79, "Decode"},
    {T, 80, "Group Name"},
    {T, 81, "Call"},
    {T, 82, "Horn"},
    {T, 83, "Option Signalling"},
    {T, 84, "TX Inhibit"},
    {T, 85, "Busy Channel Lockout"},
    {T, 86, "Talk Around"},
    {T, 87, "Data"},
    {T, 122, "Fixed Revert Call"},
    {T, 123, "Group Copy"},
    {T, 124, "Jump Group"},
};

const HelpEntry repeater_entries[] = {
    {T, 88, "Area Code"},    {T, 89, "Home Repeater"}, {T, 90, "FCC Ch Number"}, {T, 91, "-12.5 kHz Shift"},
    {T, 92, "RX Frequency"}, {T, 93, "TX Frequency"},  {T, 94, "Telephone"},
};

template <int N>
constexpr HelpIndex index_of(uint16_t number, const char* title, const HelpEntry (&entries)[N]) {
  return HelpIndex{number, title, entries, N};
}

}  // namespace

const HelpIndex help_indexes[help_index_count] = {
    index_of(1, "< General Index >", general_entries),
    index_of(10, "< File Index >", file_entries),
    index_of(11, "< Model Index >", model_entries),
    index_of(12, "< Edit Index >", edit_entries),
    index_of(13, "< Program Index >", program_entries),
    index_of(14, "< Setup Index >", setup_entries),
    index_of(15, "< Help Index >", help_entries),
    index_of(121, "< Feature Option Index >", feature_entries),
    index_of(123, "< System Information Index >", system_information_entries),
    index_of(132, "< Test Mode Index >", test_mode_entries),
    index_of(141, "< Display Color Index >", display_colour_entries),
    index_of(1210, "< Option Signalling >", signalling_entries),
    index_of(1211, "< Mode >", mode_entries),
    index_of(1212, "< Data >", data_entries),
    index_of(1231, "< Trunking >", trunking_entries),
    index_of(1232, "< Conventional >", conventional_entries),
    index_of(12310, "< Repeater Index >", repeater_entries),
};

const HelpIndex* find_help_index(int number) {
  for (const HelpIndex& index : help_indexes)
    if (index.number == number) return &index;
  return nullptr;
}

int find_help_entry(const HelpIndex* index, HelpEntryKind kind, int number) {
  if (!index) return -1;
  for (int i = 0; i < index->entry_count; ++i)
    if (index->entries[i].kind == kind && index->entries[i].number == number) return i;
  return -1;
}
