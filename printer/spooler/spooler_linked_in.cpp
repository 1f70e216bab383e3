// For programs that link the spooler in (the tests): no module to load.

#include "printer/spooler/spooler_access.hpp"

namespace boxdot {

SpoolerAccess& spoolerAccess() { return linkedSpoolerAccess(); }

}  // namespace boxdot
