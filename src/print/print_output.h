// src/print, printer output without screens: the lines, line ends and form feeds sent to LPT1 and the page
// header of every printed page, and the edit-data report built from them (print/report.h); below the
// toolkit, beside the files. The print dialog and its boxes are ui/printer.h.
//
// Lines end with line feed and carriage return (10, 13), a page with a form feed (12).
#pragma once

// 1 when LPT1 can take a job now (BIOS printer status bit 7, not busy), else 0.
int printer_ready();
// Sends `indent` blanks and then the characters of `text` up to its NUL or newline (the newline itself is
// not sent); when `newline` is 1 the line end follows. Returns the position just after the line's end: past
// the newline, or at the NUL.
const char* print_text(int newline, int indent, const char* text);
void print_newline();
void print_form_feed();
// The date and time line: "%s %d %d\t%2d:%02d %s" (month name such as "Jan." or "May ", day, year, hour
// 1-12 or 0 for the hour after midnight, minute, AM or PM) after 48 blanks.
void print_date_time();
// The page header: the title line with `model_text`, "Page : %d", a blank line, the date and time line and
// another blank line.
void print_page_header(int page, const char* model_text);
