#pragma once
// A part of the program that is loaded when first needed (the page drawing
// and the spooler's talk) could not be loaded: not installed, or not the
// one this program was built with. what() says which file and why.

#include <stdexcept>

namespace boxdot {

class MissingPart : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace boxdot
