#pragma once

// Draws the title screen into slot 0 and shows it; the caller then waits with wait_any_key. Where the
// keyboard cannot report Alt pressed alone, its last line names the key that stands for it.
void show_title_screen();
