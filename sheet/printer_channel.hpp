#pragma once
// The connection to the printer, opened by the first item of a sheet.

#include <memory>
#include <string_view>

namespace boxdot {

class PrinterDevice;

class PrinterChannel {
 public:
  PrinterChannel();
  ~PrinterChannel();
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // Sends one text item, opening the channel first if it is closed.
  void printerWrite(std::string_view text);
  // Sends CR LF as an item of its own.
  void printerEndLine();
  // Closes the channel, sending nothing. Harmless when closed.
  void close();
  bool isOpen() const;

 private:
  void openPrinter();
  std::unique_ptr<PrinterDevice> device_;
};

}  // namespace boxdot
