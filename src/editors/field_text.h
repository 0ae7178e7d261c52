// The texts of the editors' fields: how a typed number or a typed text reads, and how an ID and a name are
// shown and start their field.
#pragma once

#include <cstdint>

// What a typed number field holds.
enum : int {
  number_blank = -1,     // empty, or blanks only
  number_invalid = -2,   // a blank among the digits
};
// The three-character text of an ID or group number field: "%3d", or three blanks for 255 (none).
void id_field_text(int id, char* text);   // text holds 4 bytes
// The number of a field's text (digits and blanks, at most `width` characters): the value, number_blank
// or number_invalid.
int read_number_text(const char* text, int width);

// Whether the first `length` characters of a typed text are all blanks (true for an empty text), or hold a
// blank somewhere.
bool text_all_blank(const char* text, int length);
bool text_has_blank(const char* text, int length);
// "Invalid Data. Press any key." for a typed text until a key, which moves nothing.
void show_invalid_data();

// The eight bytes of a name as the screens show them: erased and empty bytes, and bytes the text writer
// takes as layout, as blanks. `out` holds 9 bytes.
void name_for_screen(const uint8_t* name, char* out);
// The same of the name at image offset `at`.
void image_name_for_screen(int at, char* out);
// The text a name field starts with for the name at image offset `at`: empty for an erased name, else the
// name as shown, ending where its own bytes end. `text` holds 9 bytes.
void name_field_text(int at, char* text);
