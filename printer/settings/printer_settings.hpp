#pragma once
// The printer settings from the environment: where the sheets go
// (BOXDOT_PRINTER) and how long a device may take nothing
// (BOXDOT_PRINTER_TIMEOUT). Read once at start, so that a bad value is
// reported before the terminal is touched.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "termination/run_time_error.hpp"

namespace boxdot {

inline constexpr std::string_view defaultPrinterPath = "/dev/lp0";
inline constexpr std::chrono::milliseconds defaultPrinterTimeout = std::chrono::seconds(30);

// A spooler destination as `lp -d` takes it: "queue" or "queue/instance".
struct SpoolerDestination {
  SpoolerDestination() = default;
  SpoolerDestination(std::string queue, std::string queueInstance)
      : name(std::move(queue)), instance(std::move(queueInstance)) {}

  std::string name;      // empty: the spooler's default destination
  std::string instance;  // empty: the queue itself
  // The job's IPP copies; unset: the destination's own.
  std::optional<int> copies;
  bool operator==(const SpoolerDestination&) const = default;
};

// What BOXDOT_PRINTER asks for.
enum class PrinterKind {
  automatic,    // unset or empty: /dev/lp0 when it exists, else the spooler's default
  device,       // a value starting with "/": a character device
  destination,  // any other value: a spooler destination
};

struct PrinterSettings {
  std::string path{defaultPrinterPath};  // the device for `device` and for `automatic`
  // How long a device may accept nothing before "Device timeout".
  std::chrono::milliseconds timeout = defaultPrinterTimeout;
  PrinterKind kind = PrinterKind::automatic;
  SpoolerDestination destination;  // for `destination`
};

// `value` in double quotes as one printable line, for messages that reach the
// user's terminal: control bytes, bytes from 0x7f, quote and backslash as \xNN.
std::string quoted(std::string_view value);
// Seconds, whole or decimal ("30", "2.5"), greater than 0; nullopt otherwise.
std::optional<std::chrono::milliseconds> parsePrinterTimeout(std::string_view text);
// "queue" or "queue/instance", each part a name the spooler could have
// given (no blanks, control characters, / \ ? ' " #, at most 127 bytes);
// nullopt otherwise.
std::optional<SpoolerDestination> parseSpoolerDestination(std::string_view text);
// What a printer value must be, for messages.
inline constexpr std::string_view printerValueRule =
    "neither a device (/path) nor a queue (name or name/instance)";
// Points `settings` at `value`, a device path or a spooler destination as
// BOXDOT_PRINTER gives it; false, leaving them as they were, when it is
// neither.
bool usePrinterValue(PrinterSettings& settings, std::string_view value);
// BOXDOT_PRINTER and BOXDOT_PRINTER_TIMEOUT; an unset variable gives its
// default. `printer` (the command line's --printer) takes the place of
// BOXDOT_PRINTER. Refuses a value that cannot be meant
// (Cause::badSetting, one line naming the variable and its value).
PrinterSettings readPrinterSettings(std::optional<std::string_view> printer = std::nullopt);

// Where a sheet goes, decided at the sheet's first item.
enum class PrinterRoute { device, destination, defaultDestination };
// `defaultDeviceExists`: whether /dev/lp0 is there, asked only for
// `automatic`.
PrinterRoute choosePrinterRoute(PrinterKind kind, bool defaultDeviceExists);
// The printer of `route` as a message names it: printer "/dev/lp0",
// queue "office/draft", or the default queue.
std::string printerNameFor(PrinterRoute route, const PrinterSettings& settings);

}  // namespace boxdot
