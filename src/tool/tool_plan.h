// src/tool: what the plan commands of qdxtool share (export, import, diff, verify, and write and clone
// when given a plan): the image of a data file or of a plan, its check, and text files in and out.
#pragma once

#include <cstdint>
#include <string>

#include "image/image.h"

namespace tool {

// A name ending in .yaml or .yml is a plan.
bool is_plan_name(const std::string& name);

// The image and model of a data file (or the temporary data file), checked as `qdxtool check` checks it;
// 0, or the exit status with the message shown (2 for a file that cannot be read or that the check
// refuses).
int load_data_image(const std::string& host, uint8_t* image, int* model, bool checked);

// The image a complete plan makes, with the password bytes of `password` (nullptr for none); 0, or 2 with
// every problem shown as PLAN.yaml:LINE:COLUMN: message.
// `password_if_set`: the password is only for a plan that says "set".
int load_plan_image(const std::string& host, const uint8_t* password, uint8_t* image, int* model,
                    bool password_if_set = false);

// A data file or a plan, by its name.
int load_image(const std::string& host, const uint8_t* password, uint8_t* image, int* model);

// The whole of a text file; false with why.
bool read_text_file(const std::string& host, std::string* text, std::string* why);
// Writes `text` to `host` through a temporary file that replaces it only when written whole, or to
// standard output for an empty name; 0, or the exit status with the message shown.
int write_text_output(const std::string& host, const std::string& text);

// Writes `image` of `model` as the data file `host` (new form); 0, or the exit status with the message
// shown.
int save_data_image(const std::string& host, const uint8_t* image, int model);

}  // namespace tool
