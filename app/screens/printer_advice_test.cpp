/*
 * Checks the wording of printerAdvice and printerRemedy against tables of expected text. A row of
 * the first table gives a route, the settings and what the failure said; the loop builds a Failure
 * from the row and compares the whole line, so a changed comma in the advice fails here. The
 * second table does the same for the shorter remedy, which also depends on whether a printer was
 * chosen. The helpers before the tables build settings for a device path or a spooler queue and
 * leave the other fields at their defaults.
 */
#include "app/screens/printer_advice.hpp"

#include <gtest/gtest.h>

#include "printer/settings/printer_problem.hpp"

#include <string>

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using C = Cause;

// The timeout stays at its default, which the advice shows as 30 s; a case that needs another one
// sets it afterwards.
PrinterSettings device(const std::string& path) {
  PrinterSettings settings;
  settings.kind = PrinterKind::device;
  settings.path = path;
  return settings;
}

// With an instance the advice names the queue as name/instance, so office and draft show as
// "office/draft"; without one the name stands alone.
PrinterSettings queue(const std::string& name, const std::string& instance = {}) {
  PrinterSettings settings;
  settings.kind = PrinterKind::destination;
  settings.destination = {name, instance};
  return settings;
}

// What a failure says, its number aside: the advice goes by its cause.
struct Said {
  // The one field without a default: a case such as {C::noAnswer} gives the cause alone and the
  // advice must still be complete.
  Cause cause;
  // Some causes put these words into the line and others have fixed wording: noPermission reads
  // "permission denied" even where this is empty.
  std::string words = {};
  // What the failure concerns: in these cases the spooler's socket, the name of the default queue
  // or the font file.
  std::string where = {};
};

// The fields are filled by position in the table, so a new field belongs at the end or every row
// must change with it.
struct AdviceCase {
  PrinterRoute route;
  PrinterSettings settings;
  Said said;
  std::string advice;
};

// A failed row does not stop the loop, since EXPECT_EQ carries on, so one run shows all the lines
// that differ.
TEST(PrinterAdvice, SaysWhatWasTriedAndWhatToDo) {
  PrinterSettings slow = device("/dev/usb/lp0");
  // A timeout that is not in whole seconds shows its fraction: 2500 ms must read "2.5 s". The case
  // gives no words, so the figure can come only from the settings.
  slow.timeout = 2500ms;
  const PrinterSettings nothingSet;
  // Three rows pin the cutting of long text to 80 characters. The 45-character /tmp path keeps its
  // first 11 and last 12 characters around three dots, 26 in all, and the 54 that follow fill the
  // line exactly. The font message leaves 48 characters for its path, so the 47 of the DejaVu path
  // stay whole while the 84 of the /opt path are shortened. The queue of 90 letters keeps 73 after
  // the seven characters before it and loses its closing quote. In the spooler's words a tab and
  // each byte of a UTF-8 letter become one question mark.
  const AdviceCase cases[] = {
      {PrinterRoute::defaultDestination, nothingSet, {C::noDefaultQueue, "No default destination."},
       "No printer set, no /dev/lp0, no default queue. Set BOXDOT_PRINTER (man 6 boxdot)"},
      {PrinterRoute::defaultDestination, nothingSet, {C::spoolerUnreachable, "", "/run/cups.sock"},
       "No printer set, no /dev/lp0, no print spooler. Set BOXDOT_PRINTER (man 6 boxdot)"},
      {PrinterRoute::device, device("/dev/usb/lp0"), {C::noAnswer, "no answer for 30 s"},
       "/dev/usb/lp0: no answer for 30 s; is the printer on and loaded?"},
      {PrinterRoute::device, slow, {C::noAnswer},
       "/dev/usb/lp0: no answer for 2.5 s; is the printer on and loaded?"},
      {PrinterRoute::device, device("/tmp/sheet.txt"), {C::notADevice, "a regular file"},
       "/tmp/sheet.txt is a regular file, not a printer; set BOXDOT_PRINTER."},
      {PrinterRoute::device, device("/dev/lp0"), {C::noSuchDevice, "No such device"},
       "/dev/lp0: no such device; plug the printer in, or set BOXDOT_PRINTER."},
      {PrinterRoute::device, device("/dev/tty"), {C::ownTerminal},
       "/dev/tty is this program's own terminal, not a printer. Set BOXDOT_PRINTER."},
      {PrinterRoute::device, device("/dev/lp0"), {C::noPermission, "Permission denied"},
       "/dev/lp0: permission denied; is your user in the lp group?"},
      {PrinterRoute::device, device("/dev/lp0"), {C::inUse, "Device or resource busy"},
       "/dev/lp0 is in use by another program; print once it is done."},
      {PrinterRoute::device, device("/dev/full"), {C::outOfPaper, "No space left on device"},
       "/dev/full is out of paper; load paper and print the sheet again."},
      {PrinterRoute::device, device("/dev/lp0"), {C::offLine, "Input/output error"},
       "/dev/lp0 is off-line; put it on-line and print the sheet again."},
      {PrinterRoute::device, device("/dev/lp0"), {C::fault, "Input/output error"},
       "/dev/lp0 reports a fault; see to the printer and print again."},
      {PrinterRoute::device, device("/dev/pts/7"), {C::ioError, "Input/output error."},
       "/dev/pts/7 failed: Input/output error; is the printer on and connected?"},
      // A path that would not show as it is stands quoted, escaped.
      {PrinterRoute::device, device("/dev/lp\n0"), {C::noPermission},
       "\"/dev/lp\\x0a0\": permission denied; is your user in the lp group?"},
      {PrinterRoute::destination, queue("office"), {C::noSuchQueue, "The printer or class does not exist."},
       "Queue \"office\" does not exist; lpstat -e lists the queues there are."},
      {PrinterRoute::defaultDestination, nothingSet, {C::noSuchQueue},
       "The default queue does not exist; PRINTER, LPDEST or lpoptions -d names it."},
      {PrinterRoute::defaultDestination, nothingSet, {C::noSuchQueue, "", "nosuchqueue"},
       "The default queue \"nosuchqueue\" (PRINTER or LPDEST) does not exist."},
      {PrinterRoute::destination, queue("office"), {C::notAccepting},
       "Queue \"office\" is not accepting jobs."},
      {PrinterRoute::defaultDestination, nothingSet, {C::notAccepting, "", "raw"},
       "The default queue \"raw\" is not accepting jobs."},
      {PrinterRoute::destination, queue("office", "draft"), {C::needsPassword},
       "Queue \"office/draft\" wants a password, which boxdot cannot give; print with lp."},
      {PrinterRoute::destination, queue("office"), {C::forbidden},
       "Queue \"office\" does not let you print; ask whoever runs the spooler."},
      {PrinterRoute::destination, queue("office"), {C::spoolerUnreachable, "", "/run/cups.sock"},
       "No print spooler at /run/cups.sock; is cupsd running?"},
      {PrinterRoute::destination, queue("office"), {C::spoolerSilent},
       "The print spooler gave no answer for 30 s; is cupsd stuck?"},
      {PrinterRoute::destination, queue("office"), {C::queueUnreadable},
       "Queue \"office\" did not say what it prints or on what paper; try again."},
      {PrinterRoute::destination, queue("office"), {C::spoolerLost},
       "The print spooler went away mid-sheet; nothing of the sheet prints."},
      // The spooler's own words, one printable line.
      {PrinterRoute::destination, queue("office"), {C::spoolerError, "Bad\tnews \xc3\xa9t\xc3\xa9."},
       "Queue \"office\": Bad?news ??t??."},
      {PrinterRoute::destination, queue("office"), {C::outOfMemory},
       "Out of memory for the printer; close other programs and print again."},
      // A page printer's sheet that could not be drawn is no want of memory.
      {PrinterRoute::destination, queue("office"),
       {C::missingFont, "the labels' font /x/DejaVuSans.ttf is missing", "/x/DejaVuSans.ttf"},
       "Cannot read /x/DejaVuSans.ttf (fonts-dejavu-core)"},
      {PrinterRoute::destination, queue("pages"),
       {C::missingFont, "", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
       "Cannot read /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (fonts-dejavu-core)"},
      {PrinterRoute::defaultDestination, nothingSet,
       {C::missingFont, "", "/opt/" + std::string(70, 'f') + "/Sans.ttf"},
       "Cannot read /opt/fffffffffffffffff...ffffffffffffff/Sans.ttf (fonts-dejavu-core)"},
      {PrinterRoute::destination, queue("office"),
       {C::drawing, "finishing the PDF: bad object."},
       "The sheet could not be drawn: finishing the PDF: bad object."},
      // A long path gives up its middle, then the line is cut to the
      // screen's width.
      {PrinterRoute::device, device("/tmp/" + std::string(30, 'x') + "/sheet.txt"), {C::notADevice, "a regular file"},
       "/tmp/xxxxxx...xx/sheet.txt is a regular file, not a printer; set BOXDOT_PRINTER."},
      {PrinterRoute::destination, queue(std::string(90, 'q')), {C::notAccepting},
       "Queue \"" + std::string(73, 'q')},
  };
  for (const AdviceCase& c : cases) {
    // The error number is the same for all rows, so differences in the advice can come only from
    // the cause, the words, the place, the route and the settings.
    const Failure failure(error::deviceIoError, c.said.cause, c.said.words, c.said.where);
    EXPECT_EQ(printerAdvice(c.route, c.settings, failure), c.advice);
  }
}

// Standard error's cure where another printer is none; empty where
// setting BOXDOT_PRINTER is the cure.
TEST(PrinterRemedy, OnlyWhereAnotherPrinterIsNoCure) {
  // The unreachable spooler stands here three times: with a socket the remedy names it, without
  // one it says that no spooler answers, and with no printer chosen it is empty.
  const struct {
    Failure failure;
    // False means that no printer was set, so setting one is still a cure and the remedy stays
    // empty.
    bool printerChosen;
    std::string remedy;
  } cases[] = {
      {{68, C::spoolerUnreachable, "Host is down", "/run/cups/cups.sock"}, true,
       "no print spooler at /run/cups/cups.sock; is cupsd running?"},
      {{68, C::spoolerUnreachable, "Host is down"}, true, "no print spooler answers; is cupsd running?"},
      {{68, C::spoolerUnreachable, "Host is down", "/run/cups/cups.sock"}, false, ""},
      {{24, C::spoolerSilent}, true, "is cupsd stuck?"},
      {{57, C::missingFont, "", "/x.ttf"}, true, "install fonts-dejavu-core"},
      {{68, C::noSuchQueue}, true, ""},
      {{68, C::noSuchDevice}, true, ""},
  };
  for (const auto& c : cases) {
    // The rows have no names, so the cause's number is printed to tell which one failed.
    EXPECT_EQ(printerRemedy(c.failure, c.printerChosen), c.remedy) << static_cast<int>(c.failure.cause);
  }
}

}  // namespace
}  // namespace boxdot
