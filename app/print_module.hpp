#pragma once
// The printing module: the page drawing and the spooler's talk, in a
// shared object of their own that the program loads the first time a page
// is drawn or a spooler is spoken to, so that the screens map none of
// their libraries. Its one entry gives what it holds.

#include "page/page_access.hpp"
#include "printer/spooler/spooler_access.hpp"

namespace boxdot {

struct PrintModule {
  // The program's version the module was built with: an older module's
  // classes may not be the ones this program calls.
  const char* version;
  PageAccess* pages;
  SpoolerAccess* spooler;
};

inline constexpr const char* printModuleFile = "boxdot-print.so";
inline constexpr const char* printModuleEntry = "boxdot_print_module";

}  // namespace boxdot

extern "C" const boxdot::PrintModule* boxdot_print_module();
