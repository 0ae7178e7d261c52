// Program > Eeprom display: the memory map of the image as the radio addresses it, byte by byte.
//
// A hexadecimal view of the whole 6144-byte image, 256 bytes a page, with the radio address of each byte
// (image offset k is radio address 0xE600 + k) and the rows growing upwards. Bytes are typed into the
// staging copy (transfer_image), which replaces the image when the editor is left by Esc or Alt. Nothing
// is sent to or read from the radio.
#pragma once

// The editor; returns with pending_command Esc (0) or Alt (-3).
void edit_memory_map();

