// src/link, the radio link: the serial line driver, the read and write exchange with the radio and the memory
// map display; it uses image, files and the toolkit.
//
// Reading the radio data image out of the radio and writing it back: the wake-up at 1200 baud, then at 9600
// baud the model query, the password, 48 blocks of 128 bytes and the end command, with the screens shown
// while it runs and the retries the user decides on.
#pragma once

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
constexpr int password_size = 10;           // as the image holds it at 0x070

// 1 when the last model reply said the radio has a read password; 0 at start.
extern uint8_t password_protected;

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

void radio_transfer(int direction);             // 0 Read, 1 Write; every outcome is shown to the user
int confirm_radio_ready(int slot, int direction); // 1 Ok, 0 Cancel
int send_program_command();                     // 0 acknowledged, 1 failed
int check_model(int direction);                 // 0 go on; 1 no valid exchange; 2 not a known radio; 3 refused
int ask_password(int direction);                // 0 go on, 1 stop
int read_blocks();                              // 0 done, 1 failed
int write_blocks();                             // 0 done, 1 failed
int send_end_command();                         // 0 acknowledged, 1 failed
void show_transfer_window(int direction);
void show_progress(int total, int done);
