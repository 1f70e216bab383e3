/*
 * Checks how printer settings are parsed, refused, routed and named in messages. The parsers and
 * the route choice are called directly, with good and bad values side by side. The tests of
 * readPrinterSettings set the environment variables through ScopedEnvironment objects, each local
 * to its block or loop pass, and so cover the parsers once more as the program uses them. No
 * printer or spooler is opened.
 */
#include "printer/settings/printer_settings.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "printer/testing/printer_test_support.hpp"

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnvironment;

TEST(PrinterSettingsTest, TimeoutIsAPositiveNumberOfSeconds) {
  // The last two entries are the limits: a tenth of a millisecond is raised to 1 ms, and twenty
  // nines are cut to a billion seconds.
  const std::pair<std::string_view, std::chrono::milliseconds> good[] = {
      {"1", 1s}, {"45", 45s}, {"0.25", 250ms}, {"2.5", 2500ms}, {"0.0001", 1ms},
      {"99999999999999999999", 1000000000s},
  };
  for (const auto& [text, expected] : good) {
    EXPECT_EQ(parsePrinterTimeout(text), expected) << '"' << text << '"';
  }
  // The texts fail for different reasons: "1e3", "3s" and "0x10" leave characters unread, " 5" and
  // "+5" do not start as a number, "nan" and "inf" parse but are not finite, and "0" and "-5" are
  // not greater than zero.
  for (const std::string_view text :
       {"", "0", "0.0", "-5", "garbage", "nan", "inf", "1e999", "1e3", "2,5", "3s", " 5", "5 ",
        "+5", "0x10"}) {
    EXPECT_EQ(parsePrinterTimeout(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(PrinterSettingsTest, DestinationIsAQueueWithAnOptionalInstance) {
  EXPECT_EQ(parseSpoolerDestination("office"), (SpoolerDestination{"office", ""}));
  EXPECT_EQ(parseSpoolerDestination("office/draft"), (SpoolerDestination{"office", "draft"}));
  // In UTF-8 the ü is two bytes above 0x7f, which must not be mistaken for control characters.
  EXPECT_EQ(parseSpoolerDestination("Büro_2-a.b@host"),
            (SpoolerDestination{"Büro_2-a.b@host", ""}));
  EXPECT_EQ(parseSpoolerDestination(std::string(127, 'q')),
            (SpoolerDestination{std::string(127, 'q'), ""}));
  // "office/" has an empty instance, "/x" an empty queue, and "office/a/b" a slash within the
  // instance; the rest each hold one forbidden byte.
  for (const std::string_view text :
       {"a b", "office/", "/x", "office/a/b", "tab\there", "new\nline", "q#1", "q?", "q\\x",
        "q'", "q\"", "\x7f"}) {
    EXPECT_EQ(parseSpoolerDestination(text), std::nullopt) << '"' << text << '"';
  }
  // With the 127 accepted above, this pins the limit from both sides.
  EXPECT_EQ(parseSpoolerDestination(std::string(128, 'q')), std::nullopt);
}

TEST(PrinterSettingsTest, ComeFromTheEnvironment) {
  {
    ScopedEnvironment path("BOXDOT_PRINTER", std::nullopt);
    ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", std::nullopt);
    const PrinterSettings settings = readPrinterSettings();
    EXPECT_EQ(settings.kind, PrinterKind::automatic);
    EXPECT_EQ(settings.path, "/dev/lp0");
    EXPECT_EQ(settings.timeout, 30s);
  }
  {
    ScopedEnvironment path("BOXDOT_PRINTER", "");
    // Set but empty must act as unset, although the parser itself refuses an empty name.
    EXPECT_EQ(readPrinterSettings().kind, PrinterKind::automatic);
  }
  {
    ScopedEnvironment path("BOXDOT_PRINTER", "/dev/usb/lp0");
    ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", "2");
    const PrinterSettings settings = readPrinterSettings();
    EXPECT_EQ(settings.kind, PrinterKind::device);
    EXPECT_EQ(settings.path, "/dev/usb/lp0");
    EXPECT_EQ(settings.timeout, 2s);
  }
  ScopedEnvironment path("BOXDOT_PRINTER", "office/draft");
  const PrinterSettings settings = readPrinterSettings();
  EXPECT_EQ(settings.kind, PrinterKind::destination);
  EXPECT_EQ(settings.destination, (SpoolerDestination{"office", "draft"}));
}

TEST(PrinterSettingsTest, BadValueIsOneLineNamingTheVariableAndTheValue) {
  const struct {
    const char* variable;
    const char* value;
    std::string_view message;
  } cases[] = {
      {"BOXDOT_PRINTER_TIMEOUT", "",
       "BOXDOT_PRINTER_TIMEOUT=\"\": not a positive number of seconds"},
      {"BOXDOT_PRINTER_TIMEOUT", "2,5",
       "BOXDOT_PRINTER_TIMEOUT=\"2,5\": not a positive number of seconds"},
      {"BOXDOT_PRINTER", "my printer",
       "BOXDOT_PRINTER=\"my printer\": neither a device (/path) nor a queue (name or "
       "name/instance)"},
      // Control bytes are shown, not sent to the terminal.
      {"BOXDOT_PRINTER", "q\x1b[2J\n\"\\",
       "BOXDOT_PRINTER=\"q\\x1b[2J\\x0a\\x22\\x5c\": neither a device (/path) nor a queue "
       "(name or name/instance)"},
  };
  for (const auto& c : cases) {
    ScopedEnvironment path("BOXDOT_PRINTER", std::nullopt);
    ScopedEnvironment timeout("BOXDOT_PRINTER_TIMEOUT", std::nullopt);
    // Made after the two that clear the variables, so the case's value is the one in force and the
    // other variable cannot be what is refused.
    ScopedEnvironment bad(c.variable, c.value);
    try {
      readPrinterSettings();
      // Reached only when nothing was raised; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.variable << " accepted: " << c.value;
    } catch (const Failure& problem) {
      EXPECT_EQ(problem.cause, Cause::badSetting);
      EXPECT_EQ(problem.words, c.message);
    }
  }
}

TEST(PrinterSettingsTest, RouteIsTheDeviceTheQueueOrLp0BeforeTheDefaultQueue) {
  // Here and in the next line the flag has the value that would lead to another route if it were
  // heeded, which shows that only automatic looks at it.
  EXPECT_EQ(choosePrinterRoute(PrinterKind::device, false), PrinterRoute::device);
  EXPECT_EQ(choosePrinterRoute(PrinterKind::destination, true), PrinterRoute::destination);
  EXPECT_EQ(choosePrinterRoute(PrinterKind::automatic, true), PrinterRoute::device);
  EXPECT_EQ(choosePrinterRoute(PrinterKind::automatic, false), PrinterRoute::defaultDestination);
}

TEST(PrinterSettingsTest, MessagesNameThePrinterAsItWasSet) {
  PrinterSettings settings;
  // The newline must come out as \x0a; the 0 after it in the expected text is the path's own last
  // character.
  settings.path = "/dev/usb/lp\n0";
  settings.destination = {"office", "draft"};
  EXPECT_EQ(printerNameFor(PrinterRoute::device, settings), "printer \"/dev/usb/lp\\x0a0\"");
  EXPECT_EQ(printerNameFor(PrinterRoute::destination, settings), "queue \"office/draft\"");
  settings.destination.instance.clear();
  EXPECT_EQ(printerNameFor(PrinterRoute::destination, settings), "queue \"office\"");
  // The path and the queue are still set here, yet neither may show in this name.
  EXPECT_EQ(printerNameFor(PrinterRoute::defaultDestination, settings), "the default queue");
}

}  // namespace
}  // namespace boxdot
