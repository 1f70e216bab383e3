#pragma once
// A job handed over to the print spooler, as the spooler names it.

#include <string>

namespace boxdot {

struct SpooledJob {
  std::string destination;  // the queue as the spooler resolved it
  int id = 0;
  friend bool operator==(const SpooledJob&, const SpooledJob&) = default;
};

}  // namespace boxdot
