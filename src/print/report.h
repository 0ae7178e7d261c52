// The edit-data report: the whole image on paper through the printer output of print/print_output.h. Page 1 the
// radio-wide settings (feature options, option signalling, mode, data), page 2 the test frequencies and
// the list of systems, then for every used system its system-data page and, when it holds a group, its
// group table (40 rows a page). The report writes every line, rule, page header and form feed itself; it
// reads radio_image, model_type and data_file_name and changes nothing.
//
// One writer for both uses: the companion's job 1 (the printer is ready, the job is ended by the caller)
// and qdxtool report (the same bytes captured for standard output or a PDF).
//
// Every record is reached through the image accessors and group storage, which stay inside the 6144 bytes
// on any image, so an image with inconsistent records prints what can be read of it and nothing else.
#pragma once

// A built row: the longest is 72 characters.
constexpr int report_row_size = 80;

// Prints the whole report.
void print_edit_data();
// A rule line: `count` (at most report_row_size) times `c` after `indent` blanks, with its end.
void print_rule(int indent, int count, char c);
// The header at the top of every page: the page header with the series name, the model, the data file
// name and the two embedded-message lines.
void print_report_header(int page);

// The group rows of the group tables, without their indent, for system s (0-31) and group k (0-249, group
// number k + 1). An empty text when the system holds no such group.
void trunking_group_row(int s, int k, char* row);
void conventional_group_row_400(int s, int k, char* row);
void conventional_group_row_fcc(int s, int k, char* row);
// Prints the cell of repeater r (0-19) of trunking system s in the repeater table, as a line's pieces.
void repeater_cell(int s, int r);
