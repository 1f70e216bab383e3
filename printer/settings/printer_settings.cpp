/*
 * Reads the printer settings from the environment or a command line value, checks them, and turns
 * them into a route and a name for messages. readPrinterSettings starts from the defaults, lets
 * usePrinterValue sort the printer value into a device path or a spooler destination, then parses
 * the timeout. A bad value leaves through reject as a Failure, so the caller never gets half-read
 * settings. choosePrinterRoute and printerNameFor work from their arguments and look at neither
 * the environment nor the device.
 */
#include "printer/settings/printer_settings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace boxdot {

namespace {

using std::chrono::milliseconds;

// Longer than anyone waits for a printer, short enough for clock arithmetic.
constexpr double longestTimeoutSeconds = 1e9;
// The spooler refuses longer queue names.
constexpr std::size_t longestDestinationName = 127;

bool isNamePart(std::string_view part) {
  if (part.empty() || part.size() > longestDestinationName) return false;
  return std::none_of(part.begin(), part.end(), [](char c) {
    // Unsigned, because a signed char from 0x80 up would be negative and count as a blank; this
    // way UTF-8 names pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f || c == '/' || c == '\\' || c == '?' || c == '\'' ||
           c == '"' || c == '#';
  });
}

}  // namespace

std::string quoted(std::string_view value) {
  std::string text = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte >= 0x7f || c == '"' || c == '\\') {
      // Exactly filled: backslash, x, two hex digits and the closing null.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

namespace {

[[noreturn]] void reject(std::string_view variable, std::string_view value, std::string_view why) {
  refuse(Cause::badSetting, std::string(variable) + "=" + quoted(value) + ": " + std::string(why));
}

}  // namespace

std::optional<milliseconds> parsePrinterTimeout(std::string_view text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  // The fixed format takes no exponent, so "1e3" stops at the e and fails the test for leftover
  // text; "inf" and "nan" do parse and need the isfinite test.
  const auto [stop, failure] =
      std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
  if (failure != std::errc() || stop != end || !std::isfinite(seconds) || seconds <= 0) {
    return std::nullopt;
  }
  // Capped before the multiplication, so the milliseconds stay within llround's range. At the
  // other end 0.0001 s rounds to 0 ms and is raised to 1, so a positive timeout never becomes
  // zero.
  seconds = std::min(seconds, longestTimeoutSeconds);
  return std::max(milliseconds{1}, milliseconds{std::llround(seconds * 1000)});
}

std::optional<SpoolerDestination> parseSpoolerDestination(std::string_view text) {
  const std::size_t slash = text.find('/');
  // Without a slash, substr up to npos takes the whole text. With several, the first one splits:
  // "office/a/b" leaves the instance "a/b", which isNamePart refuses for its slash.
  SpoolerDestination destination{std::string(text.substr(0, slash)), ""};
  if (!isNamePart(destination.name)) return std::nullopt;
  if (slash != std::string_view::npos) {
    destination.instance = text.substr(slash + 1);
    if (!isNamePart(destination.instance)) return std::nullopt;
  }
  return destination;
}

bool usePrinterValue(PrinterSettings& settings, std::string_view value) {
  if (value.starts_with('/')) {
    settings.kind = PrinterKind::device;
    settings.path = value;
  } else if (auto destination = parseSpoolerDestination(value)) {
    settings.kind = PrinterKind::destination;
    settings.destination = std::move(*destination);
  } else {
    return false;
  }
  return true;
}

PrinterSettings readPrinterSettings(std::optional<std::string_view> printer) {
  PrinterSettings settings;
  if (printer) {
    // An empty --printer is refused, whereas an empty BOXDOT_PRINTER below counts as unset. With
    // --printer given, BOXDOT_PRINTER is not read, so a bad value there does no harm.
    if (!usePrinterValue(settings, *printer)) reject("--printer", *printer, printerValueRule);
  } else if (const char* value = std::getenv("BOXDOT_PRINTER");
             value != nullptr && *value != '\0' && !usePrinterValue(settings, value)) {
    reject("BOXDOT_PRINTER", value, printerValueRule);
  }
  if (const char* value = std::getenv("BOXDOT_PRINTER_TIMEOUT"); value != nullptr) {
    const auto timeout = parsePrinterTimeout(value);
    if (!timeout) reject("BOXDOT_PRINTER_TIMEOUT", value, "not a positive number of seconds");
    settings.timeout = *timeout;
  }
  return settings;
}

std::string printerNameFor(PrinterRoute route, const PrinterSettings& settings) {
  switch (route) {
    case PrinterRoute::device:
      return "printer " + quoted(settings.path);
    case PrinterRoute::destination:
      return "queue " + quoted(settings.destination.instance.empty()
                                   ? settings.destination.name
                                   : settings.destination.name + "/" +
                                         settings.destination.instance);
    case PrinterRoute::defaultDestination:
      break;
  }
  return "the default queue";
}

PrinterRoute choosePrinterRoute(PrinterKind kind, bool defaultDeviceExists) {
  switch (kind) {
    case PrinterKind::device:
      return PrinterRoute::device;
    case PrinterKind::destination:
      return PrinterRoute::destination;
    case PrinterKind::automatic:
      break;
  }
  return defaultDeviceExists ? PrinterRoute::device : PrinterRoute::defaultDestination;
}

}  // namespace boxdot
