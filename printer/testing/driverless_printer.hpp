#pragma once
// A driverless IPP printer of the test's own: ippeveprinter on a free port
// of 127.0.0.1, taking only the formats it is given and keeping every
// document it gets, with the private D-Bus system bus it needs. A queue
// reaches it as lpadmin -v uri() -m everywhere.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace boxdot::testing {

class DriverlessPrinter {
 public:
  // `formats` as ippeveprinter -f takes them: "image/pwg-raster".
  explicit DriverlessPrinter(const std::string& formats);
  ~DriverlessPrinter();
  DriverlessPrinter(const DriverlessPrinter&) = delete;
  DriverlessPrinter& operator=(const DriverlessPrinter&) = delete;

  // ipp://localhost:PORT/ipp/print
  const std::string& uri() const { return uri_; }
  // The documents it has got so far, in the order of their jobs.
  std::vector<std::string> documents() const;

 private:
  void start(const std::string& formats);
  void stopAll();
  std::string folder_;
  std::string uri_;
  pid_t bus_ = -1;
  pid_t printer_ = -1;
};

}  // namespace boxdot::testing
