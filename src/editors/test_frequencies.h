// Edit > Test Frequency: the 16 test channels of the radio (FCC channels of the 800/900 MHz radios, receive
// and transmit frequencies of the 400 MHz radios).
#pragma once

void edit_test_frequencies();
