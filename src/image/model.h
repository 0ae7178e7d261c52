// The radio models: the model type of the working state, the 8-character identifiers that name a file's
// model, the file extensions of each model, the default file names and test frequencies of a model.
#pragma once

#include <cstdint>

constexpr int model_count = 6;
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
