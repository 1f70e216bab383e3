#pragma once
// The largest sheet under way with its printer held: the set-up of the tests
// that end, stop or starve the program in the middle of a sheet.

#include <termios.h>

#include <string>

#include <gtest/gtest.h>

#include "printer/testing/printer_test_support.hpp"
#include "tests/e2e/harness.hpp"

namespace boxdot::e2e {

// From the title: 65 x 132 of big pens to a printer that takes nothing, so
// the sheet waits at its first byte. Succeeds once the program holds the
// printer open (its modes switched) and has cleared the screen for the
// progress.
inline ::testing::AssertionResult startLargestSheetHeld(Session& session,
                                                        boxdot::testing::PrinterPty& printer) {
  termios before{};
  tcgetattr(printer.slave(), &before);
  if (tcflow(printer.slave(), TCOOFF) != 0) {
    return ::testing::AssertionFailure() << "the printer cannot be held";
  }
  session.send("n65\r132\rby\r");
  const bool underWay = session.waitUntil([&](const Session& s) {
    termios now{};
    tcgetattr(printer.slave(), &now);
    return !sameModes(now, before) && s.screenText().find_first_not_of(" \n") == std::string::npos;
  });
  if (underWay) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the sheet did not get under way\n" << session.screenText();
}

}  // namespace boxdot::e2e
