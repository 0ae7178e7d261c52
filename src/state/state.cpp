#include "state/state.h"

#include <cstring>

uint8_t model_type = 1;   // the 800 MHz model
uint8_t band_index = 0;
uint8_t com_port = 0;
uint8_t colour_mode = 1;
uint8_t mono_display = 0;
char data_dir[dir_size] = "A:\\QDX71R\\DATA";
char data_file_name[file_name_size] = "QDX71R.810";
char source_file_name[file_name_size] = "QDX71R.81S";
char help_path[dir_size] = "A:\\QDX71R";
char help_file_name[file_name_size] = "QDX71R.HLP";
uint8_t eeprom_display_enabled = 0;
uint8_t hot_key_popup = 0;
volatile uint16_t tick_count = 0;
uint8_t merge_mode = 0;
uint8_t companion_job = 0;
uint8_t exit_requested = 0;
volatile uint8_t disk_error = 0;
uint8_t merge_source_loaded = 0;
uint8_t is_companion = 0;

void set_text(char* field, int size, const char* text) {
  std::memset(field, 0, static_cast<size_t>(size));
  if (!text) return;
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(field, text, n);
}
