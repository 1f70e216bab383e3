// For programs that link the page drawing in (the tests): no module to load.

#include "page/page_access.hpp"

namespace boxdot {

PageAccess& pageAccess() { return linkedPageAccess(); }

}  // namespace boxdot
