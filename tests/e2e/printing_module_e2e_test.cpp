// The printing module as the user meets it: the screens map nothing of
// pages or of the spooler, a sheet to a device included; the program finds
// the module beside it; without it the screens run and pages or a spooler
// are one clear error.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "printer/testing/printer_test_support.hpp"
#include "tests/e2e/command_run.hpp"
#include "tests/e2e/harness.hpp"
#include "tests/e2e/screens_flow_support.hpp"

namespace boxdot::e2e {
namespace {

namespace fs = std::filesystem;
using flow::repeated;
using flow::startAtTitle;
using testing::PrinterPty;

// The files of the page drawing's and the spooler's libraries, and the
// module's own.
const char* const printingObjects[] = {"libcairo",   "libcups",     "libqpdf",       "libxml2",
                                       "libfreetype", "libglib",    "libpaper",      "libpango",
                                       "libharfbuzz", "libfontconfig", "boxdot-print"};

// What of those the process maps now; empty: none.
std::string printingObjectsMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  std::string found;
  for (const char* name : printingObjects) {
    if (text.str().find(name) != std::string::npos) found += std::string(name) + " ";
  }
  return found;
}

// The program copied alone into a folder of its own, gone with it.
class LoneProgram {
 public:
  LoneProgram() {
    std::string folder = (fs::temp_directory_path() / "boxdot-lone-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp");
    folder_ = folder;
    fs::copy_file(BOXDOT_EXE, path());
  }
  ~LoneProgram() { fs::remove_all(folder_); }
  LoneProgram(const LoneProgram&) = delete;
  LoneProgram& operator=(const LoneProgram&) = delete;

  std::string path() const { return (folder_ / "boxdot").string(); }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

Options at(const std::string& program, const std::string& printer) {
  Options options;
  options.program = program;
  options.env = {{"BOXDOT_PRINTER", printer}};
  return options;
}

const std::string typicalRoad = "n20\r10\rby\r";
const std::string typicalSheet = repeated(repeated("  .", 20) + "\r\n\r\n", 10);
const std::string jobCompleted = "Job completed............Do you want to do that again? <Y/N>";

// The typical sheet to `pty`, then N and a key: the program ends.
void printTheTypicalSheetAndLeave(Session& session, PrinterPty& pty) {
  session.send(typicalRoad);
  ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
  EXPECT_EQ(pty.receivedSoFar(), typicalSheet);
  session.send("n");
  session.settle();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(PrintingModule, TheScreensMapNothingOfPagesOrTheSpoolerASheetToADeviceIncluded) {
  PrinterPty pty;
  Session session(at(BOXDOT_EXE, pty.path()));
  startAtTitle(session);
  EXPECT_EQ(printingObjectsMapped(session.pid()), "") << "at the title";
  session.send(typicalRoad);
  ASSERT_TRUE(session.waitForText(15, 10, jobCompleted)) << session.screenText();
  EXPECT_EQ(pty.receivedSoFar(), typicalSheet);
  EXPECT_EQ(printingObjectsMapped(session.pid()), "") << "after a sheet to a device";
  session.send("n");
  session.settle();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(PrintingModule, WithoutItTheScreensRunAndPrintToADevice) {
  const LoneProgram lone;
  PrinterPty pty;
  Session session(at(lone.path(), pty.path()));
  startAtTitle(session);
  printTheTypicalSheetAndLeave(session, pty);
}

// The one line of a module that is not there: where it was looked for.
std::regex missingModule(const std::string& before) {
  return std::regex(before +
                    "cannot load the printing module: /[^ ]*/boxdot-print\\.so: cannot open shared "
                    "object file: No such file or "
                    "directory; reinstall boxdot\n");
}

TEST(PrintingModule, WithoutItPagesAndTheSpoolerAreOneClearError) {
  const LoneProgram lone;
  for (const char* format : {"pdf", "svg"}) {
    const Finished pages = runProgram(lone.path(), {"--sheet", "3x3", "--format", format});
    EXPECT_EQ(pages.status, 255) << format;
    EXPECT_EQ(pages.out, "") << format;
    EXPECT_TRUE(std::regex_match(pages.err, missingModule("boxdot: "))) << pages.err;
  }
  const Finished queue = runProgram(lone.path(), {"--sheet", "3x3", "--printer", "office"});
  EXPECT_EQ(queue.status, 255);
  EXPECT_TRUE(std::regex_match(queue.err, missingModule("boxdot: office: Device unavailable: ")))
      << queue.err;

  // At the screens the sheet fails as a printer that cannot be reached.
  const std::string errors = (lone.folder() / "stderr").string();
  Options options = at(lone.path(), "office");
  options.stderrFile = errors;
  Session session(options);
  startAtTitle(session);
  session.send(typicalRoad);
  ASSERT_TRUE(session.waitForText(4, 1, flow::hitAnyKey)) << session.screenText();
  session.settle();
  EXPECT_TRUE(
      flow::reportsAtFirstRow(session, "Device unavailable",
                              "boxdot's printing module is missing or broken; reinstall boxdot."));
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 255);
  std::ifstream said(errors);
  std::stringstream text;
  text << said.rdbuf();
  EXPECT_NE(text.str().find("Device unavailable: cannot load the printing module: "),
            std::string::npos)
      << text.str();
}

TEST(PrintingModule, FoundBesideTheProgramAndUsedForPages) {
  const LoneProgram lone;
  fs::copy_file(BOXDOT_PRINT_MODULE, lone.folder() / "boxdot-print.so");
  const Finished pages = runProgram(lone.path(), {"--sheet", "3x3", "--format", "pdf"});
  EXPECT_EQ(pages.status, 0) << pages.err;
  EXPECT_EQ(pages.out.substr(0, 5), "%PDF-");
  const Finished svg = runProgram(lone.path(), {"--sheet", "3x3", "--format", "svg"});
  EXPECT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(svg.out.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace boxdot::e2e
