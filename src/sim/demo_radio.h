// The memory of a demonstration radio: a few trunked and conventional systems with repeaters and
// groups, the test frequencies of its band and an embedded message, so that a newcomer who reads it sees
// a programmed radio at once.
#pragma once

#include "sim/radio_sim.h"

namespace sim {

// Fills the radio's memory for its model code and band digit. Uses the program's own image routines on
// the working image, which it leaves changed.
void build_demo_memory(Radio& radio);

}  // namespace sim
