#pragma once

// Draws the title screen into slot 0 and shows it; the caller then waits with wait_any_key.
void show_title_screen();
