#include "editors/field_text.h"

#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "ui/dialogs.h"
#include "ui/keys.h"

// The toolkit's name field is as wide as a name in the image.
static_assert(name_field.width == name_size);

void id_field_text(int id, char* text) {
  if (id < 0 || id > 999) id = 0;
  char number[16];
  std::snprintf(number, sizeof number, "%3d", id);
  std::memcpy(text, id == blank_byte ? "   " : number, 4);
}

int read_number_text(const char* text, int width) {
  bool digits = false, blanks = false;
  int value = 0;
  for (int i = 0; i < width && text[i]; ++i) {
    char c = text[i];
    if (c == ' ') {
      blanks = true;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
    } else {
      return number_invalid;
    }
  }
  if (!digits) return number_blank;
  return blanks ? number_invalid : value;
}

bool text_all_blank(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != 0) return false;
  return true;
}

bool text_has_blank(const char* text, int length) {
  for (int i = 0; i < length && text[i]; ++i)
    if (text[i] == ' ') return true;
  return false;
}

void show_invalid_data() {
  report_invalid_data();
  pending_command = cmd_none;
}

void name_for_screen(const uint8_t* name, char* out) {
  for (int i = 0; i < name_size; ++i) {
    uint8_t c = name[i];
    out[i] = static_cast<char>(c == 0x00 || c == 0xFF || c == '\t' || c == '\n' ? ' ' : c);
  }
  out[name_size] = 0;
}

void image_name_for_screen(int at, char* out) {
  uint8_t name[name_size];
  for (int i = 0; i < name_size; ++i) name[i] = get_byte(at + i);
  name_for_screen(name, out);
}

void name_field_text(int at, char* text) {
  std::memset(text, 0, name_size + 1);
  if (get_byte(at) == 0xFF) return;
  image_name_for_screen(at, text);
  for (int i = name_size - 1; i >= 0 && get_byte(at + i) == 0x00; --i) text[i] = 0;
}
