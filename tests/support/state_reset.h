// One call that puts the whole working state of both programs back as a fresh start has it: the toolkit
// (slots, keys, colours, hot-key windows), the window places and every screen's own state.
#pragma once

namespace testpc {

void reset_all_state();

}  // namespace testpc
