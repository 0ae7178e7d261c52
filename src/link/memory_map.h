// Program > Eeprom display: the memory map of the image as the radio addresses it, byte by byte.
#pragma once

void edit_memory_map();
