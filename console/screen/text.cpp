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
  // std::string compares chars, which may be signed; compare as unsigned codes.
  const std::size_t common = first.size() < second.size() ? first.size() : second.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(first[i]);
    const auto b = static_cast<unsigned char>(second[i]);
    if (a != b) return a < b ? Order::less : Order::greater;
  }
  if (first.size() == second.size()) return Order::equal;
  return first.size() < second.size() ? Order::less : Order::greater;
}

}  // namespace boxdot
