#pragma once
// For the screen-flow tests: runs the program on scripted keys until it
// waits for one more, and reads back what the display showed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/screens/program.hpp"
#include "console/screen/scan_codes.hpp"
#include "console/testing/scripted_device.hpp"
#include "printer/printer_channel.hpp"
#include "termination/program_end.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot::flowtest {

using Keys = std::vector<KeyValue>;

inline const KeyValue enter = "\r";
inline const KeyValue esc = "\x1b";
inline const KeyValue ctrlC = "\x03";
inline const KeyValue f1 = extendedKey(scan::f1);
inline const KeyValue up = extendedKey(scan::up);
inline const KeyValue left = extendedKey(scan::left);
inline const KeyValue insert = extendedKey(scan::insert);
inline const KeyValue backspace = "\x08";

// One key per character of `line`, then Enter.
inline Keys typed(std::string_view line) {
  Keys keys;
  for (char c : line) keys.push_back(KeyValue::character(static_cast<std::uint8_t>(c)));
  keys.push_back(enter);
  return keys;
}

inline Keys operator+(Keys first, const Keys& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The 80 characters of a row.
inline std::string rowText(const ConsoleState& s, int row) {
  std::string out;
  for (int c = 1; c <= screenColumns; ++c) out += static_cast<char>(s.cell(row, c).code);
  return out;
}

// A blank screen with texts placed at (row, column).
struct Placed {
  int row;
  int column;
  std::string text;
};
inline std::vector<std::string> pictureOf(std::initializer_list<Placed> texts) {
  std::vector<std::string> rows(screenRows, std::string(screenColumns, ' '));
  for (const Placed& p : texts) {
    rows[static_cast<std::size_t>(p.row - 1)].replace(static_cast<std::size_t>(p.column - 1),
                                                      p.text.size(), p.text);
  }
  return rows;
}

inline void expectCharacters(const ConsoleState& s, const std::vector<std::string>& rows) {
  for (int row = 1; row <= screenRows; ++row) {
    EXPECT_EQ(rowText(s, row), rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }
}

inline void expectAllAttributes(const ConsoleState& s, std::uint8_t attribute) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(s.cell(row, column).attribute, attribute) << row << "," << column;
    }
  }
}

// Which screen a picture is, told by a text only that screen has there.
enum class Shown {
  title,
  directions,
  dotsAcross,
  linesDown,
  penSize,
  width,
  printerReady,
  jobCompleted,
  closing,
  unknown,
};

inline Shown screenOf(const ConsoleState& s) {
  auto has = [&s](int row, int column, std::string_view text) {
    return rowText(s, row).compare(static_cast<std::size_t>(column - 1), text.size(), text) == 0;
  };
  if (has(4, 27, " CREATE `SQUAREFENCE' PUZZLES ")) return Shown::title;
  if (has(1, 17, "NOTE:")) return Shown::directions;
  if (has(15, 10, "How long will each line be?")) return Shown::dotsAcross;
  if (has(15, 10, "How many lines down")) return Shown::linesDown;
  if (has(15, 10, "Press `B'")) return Shown::penSize;
  if (has(15, 12, "Your pig pens") || has(15, 10, "You pig pens")) return Shown::width;
  if (has(15, 10, "Make sure your printer")) return Shown::printerReady;
  if (has(15, 10, "Job completed")) return Shown::jobCompleted;
  return Shown::unknown;
}

// Keys that reach each screen from the start.
inline Keys toDirections() { return {"y"}; }
inline Keys toDotsAcross() { return {"n"}; }
inline Keys toLinesDown() { return toDotsAcross() + typed("20"); }
inline Keys toPenSize() { return toLinesDown() + typed("10"); }
inline Keys toWidth() { return toPenSize() + Keys{"b"}; }
inline Keys toPrinterReady() { return toWidth() + Keys{"y"}; }
inline Keys toJobCompleted() { return toPrinterReady() + Keys{enter}; }

class FlowTest : public ::testing::Test {
 protected:
  // The sheets of these tests go nowhere; set before the channel exists.
  struct NullPrinter {
    NullPrinter() { setenv("BOXDOT_PRINTER", "/dev/null", 1); }
  } nullPrinter;
  testing::ScriptedDevice device;
  Console console{device};
  PrinterChannel printer;

  // Runs the program on `keys` until it waits for another or ends, and
  // says which screen it left on the display.
  Shown run(const Keys& keys) {
    device.keys.assign(keys.begin(), keys.end());
    try {
      runProgram(console, printer);
    } catch (const testing::OutOfKeys&) {
      return screenOf(device.shown);
    } catch (const NormalEnd&) {
      return Shown::closing;
    }
  }

  // Runs the program on `keys` and returns the number of the run-time
  // error that ended it, or -1 if none did.
  int fatalErrorOf(const Keys& keys) {
    device.keys.assign(keys.begin(), keys.end());
    try {
      runProgram(console, printer);
    } catch (const Failure& e) {
      return e.number;
    } catch (...) {
    }
    return -1;
  }
};

}  // namespace boxdot::flowtest
