// QT tones and DQT codes in the image: the tone words of the conventional groups, their five-character texts
// ("67.0" after a blank, "D023N") and the standard tone and code lists with the cells of the QT/DQT pick list.
// Reading a typed tone and the pick list itself are editors/tones.h. Draws nothing.
//
// Tone word: 0xFFFF (Encode) or bits 0-14 0x7FFF (Decode) no tone; 0xC000-0xCFFF a QT tone in tenths of a
// hertz in bits 0-11; anything else a DQT code whose bits 0-11 are the code pattern (written as 0xE000 +
// pattern). The Decode word keeps bit 15 for another field and reads as if bit 15 were 1.
#pragma once

#include <cstdint>

constexpr int qt_tone_count = 38;
constexpr int dqt_code_count = 83;
constexpr int tone_list_cells = 83;   // cells per column of the pick list
constexpr int tone_list_columns = 3;  // QT tones (then blank cells), "N" codes, "I" codes
constexpr int tone_text_size = 6;     // five characters and the terminating zero

constexpr uint16_t no_encode_tone = 0xFFFF;
constexpr uint16_t tone_value_bits = 0x7FFF;   // what the Decode word holds of a tone
constexpr uint16_t qt_tone_base = 0xC000;
constexpr uint16_t dqt_code_base = 0xE000;

// The standard QT tones in tenths of a hertz, and the standard DQT codes as their three octal digits.
inline constexpr uint16_t qt_tone_tenths[qt_tone_count] = {
    670,  719,  744,  770,  797,  825,  854,  885,  915,  948,  974,  1000, 1035,
    1072, 1109, 1148, 1188, 1230, 1273, 1318, 1365, 1413, 1462, 1514, 1567, 1622,
    1679, 1738, 1799, 1862, 1928, 2035, 2107, 2181, 2257, 2336, 2418, 2503,
};

inline constexpr char dqt_codes[dqt_code_count][4] = {
    "023", "025", "026", "031", "032", "043", "047", "051", "054", "065", "071", "072", "073", "074",
    "114", "115", "116", "125", "131", "132", "134", "143", "152", "155", "156", "162", "165", "172",
    "174", "205", "223", "226", "243", "244", "245", "251", "261", "263", "265", "271", "306", "311",
    "315", "331", "343", "346", "351", "364", "365", "371", "411", "412", "413", "423", "431", "432",
    "445", "464", "465", "466", "503", "506", "516", "532", "546", "565", "606", "612", "624", "627",
    "631", "632", "654", "662", "664", "703", "712", "723", "731", "732", "734", "743", "754",
};

// The text of one cell of the pick list (five characters and a zero); a blank cell for a position outside
// the list.
const char* tone_list_cell(int column, int cell);

// 12-bit pattern of the DQT code with octal digits `code` (0-0777), inverted when `inverted` is 1.
uint16_t dqt_pattern(int code, int inverted);
// The octal code (0-0777) held by a 12-bit pattern; *inverted says whether it was an inverted code.
int dqt_code_of(uint16_t pattern, int* inverted);

// Five-character text of a tone word (a Decode word with bit 15 taken as 1): blanks, "%5.1f" or "DoooN/I".
void format_tone(uint16_t word, char* text);

// ---- Tone fields of a conventional group (system, group 0-based). first_column 1 is the first of the
// two tone columns of the editor: the Encode tone on the 800/900 MHz screens, the Decode tone on the
// 400 MHz screens. ----

// The image offset of the selected tone word of a group and whether it is the Decode word; -1 when the group
// does not exist.
int tone_word_offset(int system, int group, int first_column, bool* decode);
// Five characters and a zero into `text` (at least 6 bytes); blanks when the group does not exist.
void show_tone(int system, int group, int first_column, char* text);
