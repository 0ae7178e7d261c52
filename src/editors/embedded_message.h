// Edit > Embedded Message: the two 32-character lines of the radio's embedded message.
#pragma once

void edit_embedded_message();
