// src/radio, the line to the radio without screens: the serial line and the read and write exchange, used by
// the Read and Write screens (link/) and by qdxtool alike; below the toolkit, beside the files.
//
// The read and write exchange with the radio, without screens: the wake-up at 1200 baud, then at 9600 baud
// the model query, the password, 48 blocks of 128 bytes and the end command, every retry rule and time-out.
// Its questions (Retry or Cancel, go on with this model, the password) and its progress go to the user of
// the exchange through the hooks of an ExchangeUser: the Read and Write screens are one user, qdxtool the
// other. A Read lands in `radio_image` (through the staging copy) only when it is complete.
#pragma once

#include <csignal>
#include <cstdint>

// Protocol bytes.
constexpr uint8_t radio_ack = 0x06;
constexpr uint8_t radio_nak = 0x15;
constexpr uint8_t radio_model_query = 0x02;
constexpr uint8_t radio_password_command = 0x04;
constexpr uint8_t radio_read_command = 'R';
constexpr uint8_t radio_write_command = 'W';
constexpr uint8_t radio_end_command = 'E';
constexpr uint8_t radio_block_length = 0x80;
constexpr uint16_t radio_address_base = 0xE600;   // image offset k is radio address 0xE600 + k
constexpr int radio_block_count = 48;
constexpr int model_reply_size = 7;               // model code, band digit, password flag
constexpr int password_size = 10;                 // as the image holds it at 0x070
constexpr int password_tries = 3;                 // wrong passwords before a Read gives up

// 1 when the last model reply said the radio has a read password; 0 at start.
extern uint8_t password_protected;
// The model reply of the last exchange, as it came whole (accepted or not); zeros until one came.
extern uint8_t last_model_reply[model_reply_size];

// The model codes a radio answers with.
struct RadioModel {
  char code[6];
  int8_t read_model;      // model_type a Read sets: 0, 1, or -1 for the 400 MHz family (by the band digit)
  uint8_t write_models;   // bit m set: a Write accepts this code for model_type m
};
extern const RadioModel radio_models[8];

// The entry of an accepted model reply (a known code and band digit "1", "2" or "3"); nullptr otherwise.
const RadioModel* accepted_model(const uint8_t* reply);
// Whether an accepted reply is the one expected for `model`: a code the model accepts and, except for
// model 5, the band digit of the model ("1" for 0, 1 and 2, "2" for 3, "3" for 4).
bool reply_fits_model(const uint8_t* reply, int model);

// ---- how an exchange went --------------------------------------------------------------------------------

enum ExchangeResult {
  exchange_done = 0,
  exchange_cancelled = 1,        // a step failed and the user did not retry it
  exchange_refused = 2,          // the user would not go on with the radio's model
  exchange_no_password = 3,      // no password was given, or the radio refused it (Read); the user stopped (Write)
  exchange_interrupted = 4,      // exchange_stop_requested (also when it came while a password was asked for)
};

// The step of the exchange a failure happened in.
enum ExchangeStep : uint8_t {
  step_none,
  step_wake_up,
  step_model_query,
  step_password,
  step_block,
  step_block_ack,     // the radio's ACK after the PC acknowledged a block it read
  step_end_command,
};

// The last failure of a step in the exchange that runs or ran last (step_none when none failed): what the PC
// waited for and what the radio answered.
struct ExchangeFault {
  uint8_t step;               // ExchangeStep
  int8_t block;               // 0-47 for the block steps, else -1
  bool not_sent;              // the PC's bytes did not go out (no port, no cable)
  bool timed_out;             // the answer did not come whole within the time-out
  uint8_t expected[8];        // the answer the PC waited for (its first bytes)
  uint8_t expected_count;     // its length in all (may be more than the bytes kept above)
  uint8_t received[8];        // what came, the first bytes
  uint8_t received_count;     // how many came in all
  uint8_t port_problem;       // not_sent because the port's device could not be opened: pc::PortProblem
  int8_t port;                // ... the port (com_port then)
  int port_error;             // ... and the errno of the failing call
};
extern ExchangeFault exchange_fault;

// One line that says in which step the exchange failed and what the radio answered, such as
// "block 20 (radio address F000): the answer stopped after 4 of 132 bytes (57 F0 00 80)". Returns `out`.
const char* describe_exchange_fault(const ExchangeFault& fault, char* out, int size);

// Why the port could not be used, when that is what failed ("COM1 (/dev/ttyUSB0) is in use by another
// program"); with `width` above 0 a form that fits a box line of that width. Empty otherwise. Returns `out`.
const char* describe_port_problem(const ExchangeFault& fault, int width, char* out, int size);

// Whether the radio acknowledged an end command in the last exchange (it left programming mode).
extern bool exchange_end_acknowledged;

// Set (from a signal handler) to end the exchange at the next point where the radio can take the end
// command: it is sent, nothing more, and the exchange ends with exchange_interrupted.
extern volatile std::sig_atomic_t exchange_stop_requested;

// ---- the user of an exchange -----------------------------------------------------------------------------

enum ExchangeQuestion { question_check_connection, question_check_radio_type };

struct ExchangeUser {
  // A step failed (exchange_fault says how): 1 Retry, 0 Cancel. A Retry of the wake-up sends it again; any
  // other Retry asks the model again, without a new wake-up.
  int (*retry)(int question);
  // Called before the model is asked again after a Retry of the check-connection question.
  void (*model_query_again)();
  // The radio's model reply was accepted; for a Read model_type is the radio's now. `fits`: for a Write,
  // the reply is the one expected for model_type (always true for a Read). 1 go on, 0 stop.
  int (*accept_model)(int direction, const uint8_t* reply, bool fits);
  // Read from a radio with a read password: the 10 bytes to send (0xFF where no character); 1 given,
  // 0 stop. Asked again after each refusal, until it is refused password_tries times.
  int (*give_password)(uint8_t* password);
  void (*password_refused)();
  // Write: the image's own password question, before any block; 1 go on, 0 stop.
  int (*write_password)();
  void (*blocks_start)(int direction);
  // Block `block` (0-47) went through.
  void (*block_done)(int direction, int block);
  // The end command was acknowledged (for a Read the image has been taken).
  void (*transfer_done)(int direction);
};

// The hooks the steps below call: those of the exchange that runs, or of the last one. A hook left
// nullptr answers Cancel, go on when the model fits, no password, go on with the Write, and shows nothing.
extern const ExchangeUser* exchange_user;

// Runs a whole Read (direction 0) or Write (1) with `user`'s hooks. A Read or Write that does not
// complete leaves model_type and band_index as they were.
int radio_exchange(int direction, const ExchangeUser* user);

// The steps of the exchange.
int send_program_command();                     // 0 acknowledged, 1 failed
// What the model query found: go on with the exchange; no valid exchange (no reply, or a short one); a reply
// that names no known radio; a known radio refused (not the edited model on Write, or the caller said no).
enum ModelCheck : uint8_t {
  model_check_go_on = 0,
  model_check_no_exchange = 1,
  model_check_unknown_radio = 2,
  model_check_refused = 3,
};
ModelCheck check_model(int direction);
int give_read_password();                       // 0 accepted, 1 stop
int read_blocks();                              // 0 done, 1 failed
int write_blocks();                             // 0 done, 1 failed
int send_end_command();                         // 0 acknowledged, 1 failed

// Whether a radio answers the wake-up now; one that does is sent the end command at once, so it is left
// as it was found. For waiting until a radio is taken off the cable or the next one is put on.
bool radio_answers();
