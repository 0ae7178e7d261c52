// The radio models: the model type of the working state, the 8-character identifiers that name a file's
// model, the file extensions of each model, the default file names and test frequencies of a model.
#pragma once

#include <cstdint>

// model_type (state/state.h) by name. The values are the bytes the working state holds: the 900 and 800 MHz
// models work with FCC channel numbers, the four 400 MHz variants with frequencies; the Sp variant
// (403-520 MHz) is also marked in the image (option_flags bit 7 clear).
enum ModelType : uint8_t {
  model_900 = 0,      // HX-320
  model_800 = 1,      // HX-310
  model_400_f1 = 2,   // HX-210, bands F1, F2, F3 and the wide-band Sp variant
  model_400_f2 = 3,
  model_400_f3 = 4,
  model_400_sp = 5,
};
constexpr int model_count = 6;

// The named tests of a model byte (model_type, or a model a file or the radio names).
constexpr bool is_known_model(int model) { return model >= model_900 && model < model_count; }
constexpr bool has_fcc_channels(int model) { return model == model_900 || model == model_800; }
constexpr bool is_400_mhz(int model) { return model >= model_400_f1 && model <= model_400_sp; }
// F1, F2 or F3: a 400 MHz model of one band, not the wide-band Sp variant.
constexpr bool is_400_mhz_band(int model) { return model >= model_400_f1 && model <= model_400_f3; }
// The 400 MHz model of band_index `band` and the band of a 400 MHz model.
constexpr ModelType model_of_400_band(int band) { return static_cast<ModelType>(model_400_f1 + band); }
constexpr int band_of_400_model(int model) { return model - model_400_f1; }
// A change of model that keeps the data of the model before: the Sp variant reads F1, F2 and F3 data.
constexpr bool model_change_keeps_data(int before, int after) {
  return after == model_400_sp && is_400_mhz_band(before);
}

constexpr int identifier_size = 8;

extern const char* const model_identifiers[model_count];   // "QDX71-91" .. "QDX71-4S"

// The file extensions by model: data ".910", ".810", ".410" and source ".91S", ".81S", ".41S".
extern char data_extensions[model_count][5];
extern char source_extensions[model_count][5];
void build_extension_table();
const char* extension_of(int model, bool source);

// model_type when it names a model, else the 800 MHz model.
int current_model();
const char* model_identifier();
// The model a header names, or -1 when it names none (the model then stays). `band` gets the 400 MHz band.
int identifier_model(const uint8_t* header, int length, int* band);

// Takes the model and band a file names; -1 keeps either.
void take_file_model(int model, int band);
// The test frequencies of the model's band (with the option_flags band marker).
void set_model_test_frequencies();
// The default data and source file names of the current model ("QDX71R.810", "QDX71R.81S" ...).
void set_default_file_names();
void set_default_source_name();
