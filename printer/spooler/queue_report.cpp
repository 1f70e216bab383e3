/*
 * Finds out from the spooler whether a queue wants raw bytes or pages, and what paper it holds.
 * askQueueAt sends one request through exchange and copies the answer into a QueueReport, which
 * queueKindFor then judges without asking anything more. queuePaper goes another way, through
 * libcups's destination calls, and needs a destination and its info from the caller. Both restart
 * the caller's Patience before they ask, so that one slow question does not eat into the time of
 * the next.
 */
#include "printer/spooler/queue_report.hpp"

#include <cups/pwg.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

namespace boxdot {

std::optional<QueueKind> queueKindFor(const QueueReport& report) {
  const auto takes = [&](std::string_view format) {
    return std::find(report.formats.begin(), report.formats.end(), format) !=
           report.formats.end();
  };
  // A raw queue claims every format the spooler could convert, and
  // converts none: its driver says what it is.
  if (report.makeAndModel == "Local Raw Printer") {
    const std::string_view scheme =
        std::string_view(report.deviceUri).substr(0, report.deviceUri.find(':'));
    // An address the spooler did not tell counts as a network printer, so a young queue is left
    // undecided rather than called raw.
    const bool networkPrinter = report.deviceUri.empty() || scheme == "ipp" ||
                                scheme == "ipps" || scheme == "http" || scheme == "https" ||
                                scheme == "dnssd" || scheme == "driverless";
    // At 1 second the answer is none; at 2 the queue is taken as raw. A report without times holds
    // the largest long and passes at once.
    if (networkPrinter && report.secondsSinceChange < queueSettleSeconds) return std::nullopt;
    return QueueKind::bytes;
  }
  if (report.formats.empty()) return std::nullopt;
  // PDF is looked for before text, so a queue that lists both gets pages.
  if (takes(CUPS_FORMAT_PDF)) return QueueKind::pages;
  // A text-only driver: the spooler makes no pages for it.
  if (takes(CUPS_FORMAT_TEXT)) return QueueKind::bytes;
  // Neither: the spooler refuses the PDF, and says so, rather than a
  // page printer get text.
  return QueueKind::pages;
}

namespace {

// Dividing by 100.0 keeps the fraction: 21590 becomes 215.9 mm, not 215.
Points pointsFromHundredthsOfMillimetres(int value) { return toPoints(Millimetres{value / 100.0}); }

// Filled by position: width and length, then the margins clockwise from the top. A new order in
// Paper must be followed here.
Paper paperOf(const cups_size_t& size) {
  return {{pointsFromHundredthsOfMillimetres(size.width),
           pointsFromHundredthsOfMillimetres(size.length)},
          {pointsFromHundredthsOfMillimetres(size.top),
           pointsFromHundredthsOfMillimetres(size.right),
           pointsFromHundredthsOfMillimetres(size.bottom),
           pointsFromHundredthsOfMillimetres(size.left)}};
}

// The standard name of a paper named as lp -o media, a driver's PageSize or
// the spooler itself names it ("A4", "iso_a4_210x297mm"): libcups resolves
// only the last (measured).
std::string standardPaperName(const std::string& name) {
  const pwg_media_t* media = pwgMediaForPWG(name.c_str());
  if (media == nullptr) media = pwgMediaForLegacy(name.c_str());
  if (media == nullptr) media = pwgMediaForPPD(name.c_str());
  // A name that no table knows goes back unchanged, for libcups to try as it stands.
  return media != nullptr && media->pwg != nullptr ? std::string(media->pwg) : name;
}

}  // namespace

std::optional<Paper> queuePaper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Patience& patience,
                                std::vector<std::string> names) {
  if (ipp_attribute_t* media = cupsFindDestDefault(http, dest, info, "media")) {
    // Added last, so that the caller's names are tried before the queue's default.
    if (const char* name = ippGetString(media, 0, nullptr)) names.emplace_back(name);
  }
  cups_size_t size{};
  for (const std::string& name : names) {
    patience.restart();
    if (cupsGetDestMediaByName(http, dest, info, standardPaperName(name).c_str(),
                               CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0) {
      return paperOf(size);
    }
  }
  patience.restart();
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0) {
    return paperOf(size);
  }
  return std::nullopt;
}

QueueAnswer askQueueAt(http_t* http, const std::string& uri, Patience& patience) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const wanted[] = {"printer-make-and-model", "document-format-supported",
                                       "device-uri", "printer-config-change-time",
                                       "printer-up-time"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  patience.restart();
  // exchange takes over the request and frees it, answered or not.
  const IppMessage answer = exchange(http, IppMessage(request), "/");
  QueueAnswer result;
  if (!answer) return result;
  result.answered = true;
  result.status = ippGetStatusCode(answer.get());
  const auto text = [&](const char* name) {
    ipp_attribute_t* found = ippFindAttribute(answer.get(), name, IPP_TAG_ZERO);
    const char* value = found != nullptr ? ippGetString(found, 0, nullptr) : nullptr;
    return std::string(value != nullptr ? value : "");
  };
  result.words = text("status-message");
  // Successes that ignored or changed attributes still carry the queue's data; a higher status
  // leaves only the status and its words.
  if (result.status > IPP_STATUS_OK_CONFLICTING) return result;
  QueueReport report;
  report.makeAndModel = text("printer-make-and-model");
  report.deviceUri = text("device-uri");
  // A spooler that does not say when the queue changed has it settled.
  ipp_attribute_t* upTime = ippFindAttribute(answer.get(), "printer-up-time", IPP_TAG_INTEGER);
  ipp_attribute_t* changed =
      ippFindAttribute(answer.get(), "printer-config-change-time", IPP_TAG_INTEGER);
  // Both times count on the printer's own clock: 5000 less 4999 is 1 second. If either is missing,
  // the queue counts as long settled.
  report.secondsSinceChange =
      upTime != nullptr && changed != nullptr
          ? static_cast<long>(ippGetInteger(upTime, 0)) - ippGetInteger(changed, 0)
          : std::numeric_limits<long>::max();
  ipp_attribute_t* formats =
      ippFindAttribute(answer.get(), "document-format-supported", IPP_TAG_MIMETYPE);
  // A missing attribute counts as zero values, so formats stays empty and queueKindFor cannot tell
  // the kind, unless the driver is the raw one.
  for (int i = 0; i < ippGetCount(formats); ++i) {
    if (const char* format = ippGetString(formats, i, nullptr)) report.formats.emplace_back(format);
  }
  result.report = std::move(report);
  return result;
}

std::string queueUri(const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", name.c_str());
  return uri;
}

// The address the destination itself carries wins; the local one is built from its name only when
// there is none.
std::string queueUri(const cups_dest_t& dest) {
  const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
  return uri != nullptr ? std::string(uri) : queueUri(dest.name);
}

}  // namespace boxdot
