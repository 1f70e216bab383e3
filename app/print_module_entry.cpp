// The printing module's entry (built into the module only).

#include "app/print_module.hpp"

extern "C" const boxdot::PrintModule* boxdot_print_module() {
  static const boxdot::PrintModule module{BOXDOT_VERSION, &boxdot::linkedPageAccess(),
                                          &boxdot::linkedSpoolerAccess()};
  return &module;
}
