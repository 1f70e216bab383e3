#pragma once
// What the spooler says a queue is, asked on a job's connection: the kind of
// document it takes, and its paper.

#include <cups/cups.h>

#include <optional>
#include <string>
#include <vector>

#include "printer/spooler/spooler_connection.hpp"
#include "units/paper.hpp"

namespace boxdot {

// What a queue does with a document: takes the printer's bytes as they are
// (a raw queue, a text-only driver) or makes pages of a PDF.
enum class QueueKind { bytes, pages };

// What the spooler says of a queue.
struct QueueReport {
  std::string makeAndModel;          // printer-make-and-model
  std::vector<std::string> formats;  // document-format-supported
  std::string deviceUri;             // device-uri; empty where not told
  // Since the queue was last set up (printer-up-time less
  // printer-config-change-time).
  long secondsSinceChange = 0;
};

// A driverless queue is raw while its driver is being made, for a moment
// after lpadmin has returned (measured): one this young is not taken for
// raw.
inline constexpr long queueSettleSeconds = 2;

// The queue's kind by its driver and formats; none while the report cannot
// tell: no formats, or a raw queue to a network printer just set up.
std::optional<QueueKind> queueKindFor(const QueueReport& report);

// The spooler's answer to the question about a queue.
struct QueueAnswer {
  bool answered = false;  // false: no answer within the patience
  int status = 0;         // the IPP status
  std::string words;      // the spooler's status-message
  std::optional<QueueReport> report;  // when the status is a success
};

// The queue at `uri` as the spooler says it is now, asked on `http`.
QueueAnswer askQueueAt(http_t* http, const std::string& uri, Patience& patience);
// How the local spooler names queue `name`, and how a destination is
// reached.
std::string queueUri(const std::string& name);
std::string queueUri(const cups_dest_t& dest);

// The queue's real paper: the first of `names` (what the destination's
// options ask for) that resolves, else the queue's media-default, resolved
// by name. cupsGetDestMediaDefault answered Letter for a queue whose
// default is A4 (measured), so its answer counts only when no name
// resolves. None when the queue names no paper at all.
std::optional<Paper> queuePaper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Patience& patience,
                                std::vector<std::string> names);

}  // namespace boxdot
