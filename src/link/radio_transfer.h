// src/link, the radio link on the screens: radio Read and Write and the memory map display; it uses the radio
// line (radio/), image, files and the toolkit.
//
// Read and Write on the screens: the box that asks to take the radio out of scan, the wait box, the
// password boxes, the transfer window with its progress, the Retry or Cancel questions and the closing
// messages. The exchange itself (radio/radio_exchange.h) asks its questions through these screens.
#pragma once

#include <cstdint>

#include "radio/radio_exchange.h"

void radio_transfer(int direction);             // 0 Read, 1 Write; every outcome is shown to the user
int confirm_radio_ready(int slot, int direction); // 1 Ok, 0 Cancel
int ask_password(int direction);                // 0 go on, 1 stop
void show_transfer_window(int direction);
void show_progress(int total, int done);

// The link's working state as at program start: the transfer screens', and below them the last exchange's
// results and requests (radio/radio_exchange.h) and the serial line's flags (radio/serial_line.h), which
// the screens' Read and Write leave behind. The memory map window starts afresh at every entry.
void reset_link_state();
