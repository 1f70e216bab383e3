/*
 * Builds, joins and compares byte strings under one length limit. Counts, codes and joined lengths
 * are checked before the result is built, and a failed allocation while building it becomes a
 * run-time error instead of escaping as std::bad_alloc.
 */
#include "console/screen/text.hpp"

#include <new>

#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {
void checkCode(long code) {
  if (code < 0 || code > 255) raiseFatalError(error::illegalFunctionCall);
}
}  // namespace

Text repeatChar(long count, long code) {
  if (count < 0 || count > static_cast<long>(maxTextLength)) {
    raiseFatalError(error::illegalFunctionCall);
  }
  checkCode(code);
  try {
    return Text(static_cast<std::size_t>(count), static_cast<char>(code));
  } catch (const std::bad_alloc&) {
    raiseFatalError(error::outOfStringSpace);
  }
}

Text charFromCode(long code) { return repeatChar(1, code); }

Text joinText(const Text& first, const Text& second) {
  // A result of exactly 32767 passes: 32766 + 1 is joined, 32767 + 1 is refused.
  if (first.size() + second.size() > maxTextLength) {
    raiseFatalError(error::illegalFunctionCall);
  }
  try {
    return first + second;
  } catch (const std::bad_alloc&) {
    raiseFatalError(error::outOfStringSpace);
  }
}

Order compareText(const Text& first, const Text& second) {
  // std::char_traits<char> compares bytes as unsigned char, as codes should.
  const int order = first.compare(second);
  return order < 0 ? Order::less : order > 0 ? Order::greater : Order::equal;
}

}  // namespace boxdot
