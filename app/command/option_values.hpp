#pragma once
// The values of the command line's options: each read into the request
// (read...), and what an option asks of the others (needs...), judged once
// every value is read. Each gives nullopt when all is well, else the one
// line saying what is wrong.

#include <optional>
#include <string>
#include <string_view>

#include "app/command/command_line.hpp"

namespace boxdot::option_values {

using Problem = std::optional<std::string>;

Problem readSize(std::string_view size, SheetRequest& request);
Problem readPens(std::string_view pens, SheetRequest& request);
Problem readFormat(std::string_view format, SheetRequest& request);
Problem readBoards(std::string_view text, SheetRequest& request);
Problem readScore(std::string_view, SheetRequest& request);
Problem readPlayers(std::string_view text, SheetRequest& request);
Problem needsScore(const SheetRequest& request);
Problem readCoordinates(std::string_view, SheetRequest& request);
Problem readWidth(std::string_view text, SheetRequest& request);
Problem readPitch(std::string_view text, SheetRequest& request);
Problem needsPages(const SheetRequest& request);
Problem readDot(std::string_view text, SheetRequest& request);
Problem needsPagesForDot(const SheetRequest& request);
Problem readOrientation(std::string_view text, SheetRequest& request);
Problem needsPaperToTurn(const SheetRequest& request);
Problem readPaper(std::string_view name, SheetRequest& request);
Problem needsPaperFormat(const SheetRequest& request);
Problem readPrinter(std::string_view dest, SheetRequest& request);
Problem readWait(std::string_view, SheetRequest& request);
Problem needsQueueToWait(const SheetRequest& request);
Problem readCopies(std::string_view text, SheetRequest& request);
Problem needsQueueToCopy(const SheetRequest& request);
Problem needsTextFormat(const SheetRequest& request);
Problem needsTextWidth(const SheetRequest& request);

}  // namespace boxdot::option_values
