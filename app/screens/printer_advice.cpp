/*
 * Turns a printer failure into one line of at most 80 characters that says what went wrong and,
 * for many causes, what to do about it. printerAdvice deals first with the causes that read the
 * same on every route, then leaves the rest to the device's or the spooler's wording. A cause
 * without a sentence of its own gets a general one, with the failure's own words if there are any.
 * Long paths are shortened in the middle so that the advice behind them survives, and whatever is
 * still too long is cut at the end.
 */
#include "app/screens/printer_advice.hpp"

#include <algorithm>

#include "printer/settings/printer_problem.hpp"

namespace boxdot {

namespace {

constexpr std::size_t lineLength = 80;
// Less of a path than this tells the user nothing.
constexpr std::size_t shortestPath = 12;

// A path as typed where it is plain, quoted where it holds bytes that
// would not show.
std::string shownPath(const std::string& path) {
  // A blank, a quote or a backslash is enough to have the path quoted. Bytes from 128 up fail one
  // of the two range tests whether char is signed or not, and an empty path counts as plain.
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return c > ' ' && c < 0x7f && c != '"' && c != '\\';
  });
  return plain ? path : quoted(path);
}

// The queue as the user set it, or the default as the spooler named it.
std::string queueName(PrinterRoute route, const PrinterSettings& settings,
                      const Failure& problem) {
  if (route == PrinterRoute::destination) {
    const SpoolerDestination& d = settings.destination;
    // An instance is joined to its queue with a slash: name lp with instance draft is shown as
    // lp/draft.
    return "Queue " + quoted(d.instance.empty() ? d.name : d.name + "/" + d.instance);
  }
  if (!problem.where.empty()) return "The default queue " + quoted(problem.where);
  return "The default queue";
}

// The spooler's words as one printable line, without the closing stop.
std::string wordsOf(const Failure& problem) {
  // Works byte by byte, so a two-byte UTF-8 letter becomes two question marks. Callers add their
  // own punctuation, which is why closing stops and blanks go: "Jammed. " becomes "Jammed". Words
  // made of nothing else come back empty.
  std::string words = problem.words;
  for (char& c : words) {
    if (c < ' ' || c > '~') c = '?';
  }
  while (!words.empty() && (words.back() == '.' || words.back() == ' ')) words.pop_back();
  return words;
}

// Every sentence must begin with `device` exactly as passed in, because printerAdvice measures
// that many characters at the front when it shortens the line.
std::string deviceAdvice(const std::string& device, const PrinterSettings& settings,
                         const Failure& problem) {
  switch (problem.cause) {
    case Cause::noSuchDevice:
      return device + ": no such device; plug the printer in, or set BOXDOT_PRINTER.";
    case Cause::notADevice:
      return device + " is " + (problem.words.empty() ? "no device" : wordsOf(problem)) +
             ", not a printer; set BOXDOT_PRINTER.";
    case Cause::ownTerminal:
      return device + " is this program's own terminal, not a printer. Set BOXDOT_PRINTER.";
    case Cause::noPermission:
      return device + ": permission denied; is your user in the lp group?";
    case Cause::inUse:
      return device + " is in use by another program; print once it is done.";
    case Cause::noAnswer:
      return device + ": no answer for " + secondsText(settings.timeout) +
             "; is the printer on and loaded?";
    case Cause::outOfPaper:
      return device + " is out of paper; load paper and print the sheet again.";
    case Cause::offLine:
      return device + " is off-line; put it on-line and print the sheet again.";
    case Cause::fault:
      return device + " reports a fault; see to the printer and print again.";
    default:
      break;
  }
  // Reached by causes with no case above; the colon appears only if there are words to follow it.
  const std::string words = wordsOf(problem);
  return device + " failed" + (words.empty() ? "" : ": " + words) +
         "; is the printer on and connected?";
}

std::string spoolerAdvice(PrinterRoute route, const PrinterSettings& settings,
                          const Failure& problem) {
  const std::string queue = queueName(route, settings, problem);
  // With the automatic kind the user named no printer, so the sentence also lists the device path
  // among what was not found.
  const bool nothingSet = settings.kind == PrinterKind::automatic;
  switch (problem.cause) {
    case Cause::noDefaultQueue:
      if (nothingSet) {
        return "No printer set, no " + settings.path +
               ", no default queue. Set BOXDOT_PRINTER (man 6 boxdot)";
      }
      return "No default queue. Set BOXDOT_PRINTER (man 6 boxdot)";
    case Cause::noSuchQueue:
      // A queue the user set is named as set. For a default queue the sentence points to where its
      // name comes from, with the name itself when the failure carries it.
      if (route == PrinterRoute::destination) {
        return queue + " does not exist; lpstat -e lists the queues there are.";
      }
      if (!problem.where.empty()) return queue + " (PRINTER or LPDEST) does not exist.";
      return "The default queue does not exist; PRINTER, LPDEST or lpoptions -d names it.";
    case Cause::notAccepting:
      return queue + " is not accepting jobs.";
    case Cause::needsPassword:
      return queue + " wants a password, which boxdot cannot give; print with lp.";
    case Cause::forbidden:
      return queue + " does not let you print; ask whoever runs the spooler.";
    case Cause::spoolerUnreachable:
      if (nothingSet) {
        return "No printer set, no " + settings.path +
               ", no print spooler. Set BOXDOT_PRINTER (man 6 boxdot)";
      }
      return "No print spooler" + (problem.where.empty() ? " answers" : " at " + problem.where) +
             "; is cupsd running?";
    case Cause::spoolerSilent:
      return "The print spooler gave no answer for " + secondsText(settings.timeout) +
             "; is cupsd stuck?";
    case Cause::queueUnreadable:
      return queue + " did not say what it prints or on what paper; try again.";
    case Cause::spoolerLost:
      return "The print spooler went away mid-sheet; nothing of the sheet prints.";
    case Cause::partMissing:
      return "boxdot's printing module is missing or broken; reinstall boxdot.";
    default:
      break;
  }
  // Puts back the full stop that wordsOf took off, so the line ends in exactly one.
  const std::string words = wordsOf(problem);
  return queue + (words.empty() ? " failed." : ": " + words + ".");
}

}  // namespace

std::string printerAdvice(PrinterRoute route, const PrinterSettings& settings,
                          const Failure& problem) {
  std::string line;
  if (problem.cause == Cause::outOfMemory) {
    line = "Out of memory for the printer; close other programs and print again.";
  } else if (problem.cause == Cause::missingFont) {
    // The file and the package; a long path gives up its middle, so that
    // the package still shows.
    const std::string path = shownPath(problem.where);
    const std::string before = "Cannot read ";
    const std::string after = " (fonts-dejavu-core)";
    // The fixed parts take 12 and 20 characters, which leaves 48 for the path. A longer one keeps
    // its first 22 and last 23 around the three dots: 22 + 3 + 23 = 48.
    const std::size_t room = lineLength - before.size() - after.size();
    line = before +
           (path.size() <= room ? path
                                : path.substr(0, (room - 3) / 2) + "..." +
                                      path.substr(path.size() - (room - 3 - (room - 3) / 2))) +
           after;
  } else if (problem.cause == Cause::drawing) {
    const std::string words = wordsOf(problem);
    line = "The sheet could not be drawn" + (words.empty() ? "" : ": " + words) + ".";
  } else if (route == PrinterRoute::device) {
    const std::string path = shownPath(settings.path);
    line = deviceAdvice(path, settings, problem);
    // Every device line starts with the path: a long one gives up its
    // middle, so that what to do still shows.
    const std::size_t rest = line.size() - path.size();
    // Shortens only if the advice, the dots and at least 12 characters of path fit together, that
    // is, if the advice has at most 65 characters. Otherwise the line is left to the cut at the
    // end.
    if (line.size() > lineLength && rest + 3 + shortestPath <= lineLength) {
      // For a 40-character path out of paper the advice has 55 characters, so keep is 80 - 55 - 3
      // = 22: 11 from each end of the path, and a line of exactly 80. The path is longer than keep
      // here, as the line was over 80, so the subtraction below cannot wrap.
      const std::size_t keep = lineLength - rest - 3;
      line = path.substr(0, keep / 2) + "..." + path.substr(path.size() - (keep - keep / 2)) +
             line.substr(path.size());
    }
  } else {
    line = spoolerAdvice(route, settings, problem);
  }
  // The last bound for every route: a spooler line with a long queue name, for one, loses its end
  // here.
  if (line.size() > lineLength) line.resize(lineLength);
  return line;
}

}  // namespace boxdot
