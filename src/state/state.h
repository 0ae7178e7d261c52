// src/state, the working state: the globals of both programs that every screen reads and writes (model, port,
// colours, folders, file names, merge mode, the hand-over job, exit and disk-error flags); above the stand-in PC only.
//
// Texts are fixed-size NUL-padded byte arrays; every default is written by clearing the whole array and
// appending the default text.
#pragma once

#include <cstdint>

constexpr int file_name_size = 15;
constexpr int dir_size = 30;

extern uint8_t model_type;              // a ModelType (image/model.h): 0 900 MHz, 1 800 MHz, 2-5 400 MHz F1, F2, F3, Sp
extern uint8_t band_index;              // 400 MHz band shown by the Model menu: 0 F1, 1 F2, 2 F3, 3 Sp
extern uint8_t com_port;                // 0 COM1, 1 COM2
extern uint8_t colour_mode;             // 0 colour, 1 black and white
extern uint8_t mono_display;            // 1 on a monochrome adapter
extern char data_dir[dir_size];
extern char data_file_name[file_name_size];
extern char source_file_name[file_name_size];
extern char help_path[dir_size];
extern char help_file_name[file_name_size];
extern uint8_t eeprom_display_enabled;
extern uint8_t hot_key_popup;
extern volatile uint16_t tick_count;    // incremented by the timer tick; reset and read by the serial time-outs
extern uint8_t merge_mode;
extern uint8_t companion_job;           // 1 print the edit data, 2 test mode
extern uint8_t exit_requested;
extern volatile uint8_t disk_error;     // 0 none, 1 write protected, 2 drive not ready, 3 any other
extern uint8_t merge_source_loaded;
// 1 in the companion program: F3 opens nothing and is turned into -99; Ok/Cancel also starts on Ok for help
// topic 46; the serial line uses the short time-out.
extern uint8_t is_companion;

// Sets a fixed-size text: clears all of it to NUL, then copies `text` (at most size - 1 characters).
void set_text(char* field, int size, const char* text);
template <int N>
inline void set_text(char (&field)[N], const char* text) { set_text(field, N, text); }
