#include "image/model.h"

#include <cstring>

#include "image/image.h"
#include "state/state.h"

const char* const model_identifiers[model_count] = {"QDX71-91", "QDX71-81", "QDX71-41",
                                                     "QDX71-42", "QDX71-43", "QDX71-4S"};
char data_extensions[model_count][5];
char source_extensions[model_count][5];

int current_model() { return is_known_model(model_type) ? model_type : int{model_800}; }

void build_extension_table() {
  // The extension follows the identifier's band digit: "QDX71-81" -> ".810" / ".81S".
  for (int m = 0; m < model_count; ++m) {
    char band = model_identifiers[m][6];
    const char data[5] = {'.', band, '1', '0', 0};
    const char source[5] = {'.', band, '1', 'S', 0};
    std::memcpy(data_extensions[m], data, 5);
    std::memcpy(source_extensions[m], source, 5);
  }
}

const char* extension_of(int model, bool source) {
  if (data_extensions[0][0] == 0) build_extension_table();
  return source ? source_extensions[model] : data_extensions[model];
}

const char* model_identifier() { return model_identifiers[current_model()]; }

int identifier_model(const uint8_t* header, int length, int* band) {
  *band = -1;
  for (int i = 0; i + 1 < length; ++i) {
    if (header[i] != '-') continue;
    switch (header[i + 1]) {
      case '8': return model_800;
      case '9': return model_900;
      case '4':
        if (i + 2 >= length) return -1;
        switch (header[i + 2]) {
          case '1': *band = 0; return model_400_f1;
          case '2': *band = 1; return model_400_f2;
          case '3': *band = 2; return model_400_f3;
          case 'S': *band = 3; return model_400_sp;
          default: return -1;   // "-4" and another character: the model stays
        }
      default: break;           // another "-": the scan goes on
    }
  }
  return -1;
}

void set_model_test_frequencies() {
  switch (current_model()) {
    case model_900: set_test_frequency_defaults_900(); break;
    case model_800: set_test_frequency_defaults_800(); break;
    case model_400_f2: set_test_frequency_defaults_f2(); break;
    case model_400_f3: set_test_frequency_defaults_f3(); break;
    default: set_test_frequency_defaults_f1(); break;   // F1 and Sp
  }
}

void set_default_source_name() {
  set_text(source_file_name, "QDX71R");
  std::strcat(source_file_name, extension_of(current_model(), true));
}

void set_default_file_names() {
  set_text(data_file_name, "QDX71R");
  std::strcat(data_file_name, extension_of(current_model(), false));
  set_default_source_name();
}

void take_file_model(int model, int band) {
  if (model >= 0) model_type = static_cast<uint8_t>(model);
  if (band >= 0) band_index = static_cast<uint8_t>(band);
}
