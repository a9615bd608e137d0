// Checked numbers and folders from the command line: the apps refuse a value that is empty, not
// a plain whole number, or out of range, with one line on stderr naming the option, what it takes
// and what it was given, and exit 2.
#pragma once

#include <cstdint>
#include <string>

namespace hw::cli {

/// A whole number in [min, max], digits only (an optional leading '-' when min < 0). False (with
/// the line written to stderr) otherwise.
bool parseWhole(const char* option, const char* text, long long min, long long max, long long& out);

/// A seed: a whole number in 0..2^64-1, digits only.
bool parseSeed(const char* option, const char* text, unsigned long long& out);

/// A folder path: anything but the empty text.
bool parseFolder(const char* option, const char* text, std::string& out);

}  // namespace hw::cli
