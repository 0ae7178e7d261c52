// src/sim, the radio simulator radiosim (library and program): the radio's side of the serial protocols; a
// program room, it may use every room of the system.
//
// The radio's side of the programming cable, byte by byte: what an HX-310, HX-320 or HX-210 answers in
// programming mode ("PROGRAM") and test mode ("TUNING "). The radio is fed every byte it hears with the
// baud rate in force on the line and queues its answer bytes; it knows nothing of terminals or files, so
// the same radio serves a pseudo-terminal (sim_line.h) and the in-process line of the screen tests.
#pragma once

#include <cstdint>
#include <cstdio>

namespace sim {

constexpr int memory_size = 6144;           // radio addresses 0xE600 .. 0xFDFF
constexpr uint16_t memory_base = 0xE600;
constexpr int block_size = 128;
constexpr int tuning_entries = 17;

enum class Family : uint8_t { mhz900, mhz800, mhz400 };

// Model codes a radio can answer with, and their family.
struct ModelCode {
  const char* code;
  Family family;
};
extern const ModelCode model_codes[8];
// The entry of a model code, nullptr for an unknown code.
const ModelCode* find_model_code(const char* code);

struct RadioConfig {
  char model_code[6] = "M310B";
  char band_digit = '1';
  int tuning_block = 0;           // length of the tuning data block: 0 by model (10, or 17 on 400 MHz), 16, 17
  uint8_t tuning[tuning_entries] = {127, 99, 95, 99, 103, 119, 127, 63, 71, 79, 127, 87, 83, 87, 91, 0, 0};
  uint8_t volume = 8;
  // Faults for testing the PC's side.
  int silent_after_block = -1;    // after this many blocks the radio stops answering (the cable is pulled)
  int wrong_byte_block = -1;      // the answer to this block carries a wrong byte
  int lose_block = -1;            // a write of this block is acknowledged but not stored (a memory fault)
  bool refuse_password = false;   // every password is refused
};

struct Radio {
  RadioConfig config;
  uint8_t memory[memory_size];
  Family family;

  enum Mode : uint8_t { idle, programming, testing } mode;
  uint8_t wake[7];                // the last bytes heard at 1200 baud
  uint8_t command[140];
  int command_length;             // bytes of the command heard so far
  int command_need;               // bytes the command takes
  uint8_t after_ack;              // what the PC's ACK is answered with next; 0 when no ACK is expected
  bool password_given;

  // Test mode
  uint8_t stored[tuning_entries];  // alignment values as stored
  uint8_t working[tuning_entries]; // as being adjusted
  int item;                        // tuning_table index of the item being adjusted, -1 none
  uint8_t item_code;
  bool transmitting;

  // Faults
  int blocks_answered;            // blocks of the current session
  bool silent;                    // not answering until the line has been quiet a while
  bool silence_spent;
  bool wrong_spent;
  bool lose_spent;
  uint64_t last_heard_us;

  // Answers not yet on the line.
  uint8_t out[1024];
  int out_head;
  int out_count;

  // Every byte the radio received (at the rate it listens at), in order, while there is room.
  uint8_t heard[16384];
  int heard_count;

  bool tuning_changed;            // alignment values, volume, test channel or signal changed since the last save
  bool memory_written;            // blocks were written since the last save
  bool ended;                     // the end command closed a session with written blocks
  int sessions;                   // wake-ups answered
  int ignored;                    // bytes heard at a rate the radio was not listening at
  FILE* log;                      // the exchange, nullptr for none
  uint64_t log_start_us;
};

// A radio with erased memory (all 0xFF) and the given configuration.
void radio_init(Radio& radio, const RadioConfig& config);
// The radio's read password (memory offsets 0x70-0x79, 0xFF where not set), and whether it has one.
bool radio_has_password(const Radio& radio);
void radio_set_password(Radio& radio, const char* text);

// The baud rate the radio listens at: 1200 until woken, 9600 afterwards.
uint32_t radio_listen_baud(const Radio& radio);

// One byte from the PC, sent at `baud`, at monotonic time `now_us`.
void radio_hear(Radio& radio, uint8_t byte, uint32_t baud, uint64_t now_us);

// Answer bytes waiting to go on the line.
int radio_pending(const Radio& radio);
int radio_take(Radio& radio);   // the next answer byte, -1 none

// Writes a line to the log (printf style), with the time.
void radio_log(Radio& radio, uint64_t now_us, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The name of a test-mode or tuning item code ("RF Power Low" for 13h), nullptr for a byte that is none.
const char* item_name(uint8_t code);

// ---- alignment values as a file ------------------------------------------------------------------------
// A text file of "name = value" lines, one for each tuning_table entry ("squelch", "rf_power", ...,
// "test_channel", "test_signal") and "volume": the bytes the radio holds (0-255; the programs show a value
// as value + 1), "#" starting a comment. Names not in the file keep their value.
extern const char* const tuning_names[tuning_entries];
// Loads into the configuration (before radio_init). 0, or 1 with `error` (160 bytes) saying why.
int load_tuning_file(const char* path, RadioConfig& config, char* error);
// Writes the stored values and the volume, through a temporary file renamed over the old one.
int save_tuning_file(const char* path, const Radio& radio, char* error);

// ---- memory as a data file ----------------------------------------------------------------------------
// A data file holds the memory either alone (6144 bytes) or after an 8-character model identifier
// ("QDX71-81" ...). Loading sets the memory; the identifier (empty for the old form) is returned.
// Returns 0, or 1 with `error` (at least 160 bytes) saying why.
int load_memory_file(const char* path, Radio& radio, char identifier[9], char* error);
// Writes the memory back (the identifier first unless empty), through a temporary file renamed over the
// old one. 0 on success, 1 with `error`.
int save_memory_file(const char* path, const Radio& radio, const char* identifier, char* error);
// The model code and band digit an identifier stands for ("QDX71-42" -> M210B, '2'); false for none.
bool model_of_identifier(const char* identifier, char code[6], char* band);
// The identifier of the memory of a radio with this model code and band digit, as a Read would name it:
// 400 MHz memory with bit 7 of option_flags clear is the Sp variant.
void identifier_of_model(const char* code, char band, uint8_t option_flags_low, char identifier[9]);

}  // namespace sim
