/*
 * Builds the fatal report as one string from the failure's number and address; the failure's own
 * words are left out.
 */
#include "termination/fatal_report.hpp"

#include <cstdint>

#include "termination/error_messages.hpp"

namespace boxdot {

namespace {

// Upper-case, leading zeros kept.
void appendHexWord(std::string& out, std::uint32_t word) {
  constexpr const char* digits = "0123456789ABCDEF";
  // Highest four bits first: 0x0BA9 gives 0, B, A, 9. Bits above the low sixteen are ignored.
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += digits[(word >> shift) & 0xFu];
  }
}

}  // namespace

std::string fatalReportText(const Failure& failure) {
  std::string out = "\r\n";
  out += errorMessage(failure.number);
  out += " in ";
  out += "module ";
  out += "BOXDOT  ";  // the module name field: 8 characters
  out += " at address ";
  appendHexWord(out, failure.address >> 16);
  out += ':';
  appendHexWord(out, failure.address & 0xFFFFu);
  out += "\r\n";
  return out;
}

}  // namespace boxdot
