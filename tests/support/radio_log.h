// What radiosim's log says, for the tests that check what the radio was asked to do and in which order.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace testpc {

// Whether each of `lines` stands in the log `text` after the one before it; the first one missing is named.
inline ::testing::AssertionResult logged_in_order(const std::string& text, std::initializer_list<const char*> lines) {
  size_t at = 0;
  for (const char* line : lines) {
    size_t found = text.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << line << "\" after offset " << at << " in\n" << text;
    at = found + 1;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testpc
