// SHA-256 (FIPS 180-4) of a file's bytes, for the log of radios written: a dealer can match the plan file
// a radio got against the file on the disk (sha256sum shows the same digest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The digest of `size` bytes as 64 lower-case hex digits.
std::string sha256_hex(const uint8_t* bytes, size_t size);
