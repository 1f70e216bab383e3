/*
 * Puts a failure into words: its number is looked up in a constant table, and failureText joins
 * the message found there to the failure's own words.
 */
#include "termination/error_messages.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace boxdot {

namespace {

constexpr std::array<std::pair<ErrorNumber, std::string_view>, 12> errorMessages{{
    {error::illegalFunctionCall, "Illegal function call"},
    {error::overflow, "Overflow"},
    {error::outOfMemory, "Out of memory"},
    {error::typeMismatch, "Type mismatch"},
    {error::outOfStringSpace, "Out of string space"},
    {error::stringFormulaTooComplex, "String formula too complex"},
    {error::deviceTimeout, "Device timeout"},
    {error::deviceFault, "Device fault"},
    {error::outOfPaper, "Out of paper"},
    {error::deviceIoError, "Device I/O error"},
    {error::deviceUnavailable, "Device unavailable"},
    {error::permissionDenied, "Permission denied"},
}};

}  // namespace

std::string_view errorMessage(ErrorNumber number) {
  // Searched from the front, so the entries need no order; of two with the same number the first
  // would win.
  const auto* found = std::find_if(errorMessages.begin(), errorMessages.end(),
                                   [number](const auto& entry) { return entry.first == number; });
  return found == errorMessages.end() ? std::string_view("Unprintable error") : found->second;
}

std::string failureText(const Failure& failure) {
  // Returned before the lookup, so a refusal's number is not put into words and its closing stops
  // stay.
  if (isRefusal(failure)) return failure.words;
  std::string text(errorMessage(failure.number));
  std::string_view rest = failure.words;
  while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
  // Words that were empty or nothing but stops leave the message alone, without a colon.
  if (!rest.empty()) text += ": " + std::string(rest);
  return text;
}

}  // namespace boxdot
