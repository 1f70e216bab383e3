/*
 * Keeps one process-wide pointer, null until set, without owning what it names.
 */
#include "platform/waiting_output.hpp"

namespace boxdot {

namespace {
WaitingOutput* current = nullptr;
}  // namespace

void setWaitingOutput(WaitingOutput* output) { current = output; }

WaitingOutput* waitingOutput() { return current; }

}  // namespace boxdot
