#pragma once
// The one way the program fails: a run-time error by number. Raising one
// unwinds to the program's top, which reports it and ends the program.

#include <cstdint>
#include <source_location>

namespace boxdot {

using ErrorNumber = std::uint8_t;

namespace error {
inline constexpr ErrorNumber illegalFunctionCall = 5;
inline constexpr ErrorNumber overflow = 6;
inline constexpr ErrorNumber outOfMemory = 7;
inline constexpr ErrorNumber typeMismatch = 13;
inline constexpr ErrorNumber outOfStringSpace = 14;
inline constexpr ErrorNumber stringFormulaTooComplex = 16;
inline constexpr ErrorNumber deviceTimeout = 24;
inline constexpr ErrorNumber deviceFault = 25;
inline constexpr ErrorNumber outOfPaper = 27;
inline constexpr ErrorNumber deviceIoError = 57;
inline constexpr ErrorNumber deviceUnavailable = 68;
inline constexpr ErrorNumber permissionDenied = 70;
}  // namespace error

// Thrown by raiseFatalError; caught only at the program's top.
struct FatalError {
  ErrorNumber number;
  // Identifies the raising place; stable from run to run for the same place.
  std::uint32_t address;
};

// Thrown by endOnBreak (Ctrl-C or Ctrl-Break while a line is typed).
struct BreakStop {};

// Identifies a place in the source by a hash of its file's base name and its
// line, so the same place gives the same address whatever folder built it.
constexpr std::uint32_t addressOf(const std::source_location& where) {
  const char* name = where.file_name();
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* p = name; *p != '\0'; ++p) {
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  return (hash ^ where.line()) * 16777619u;
}

[[noreturn]] inline void raiseFatalError(
    ErrorNumber number,
    const std::source_location& where = std::source_location::current()) {
  throw FatalError{number, addressOf(where)};
}

}  // namespace boxdot
