// A generated report program made ready to run: the two source files read,
// every name bound to a declaration of the program or to a file of the
// loaded dictionary, and the statements run on the runtime.
//
//   mvek::run::SourceSet src;
//   src.add("REPORT1.MVN", declarations);
//   src.add("REPORT2.MVN", statements);
//   mvek::run::Dictionary dict = mvek::run::Dictionary::fromMetafiles();  // the loaded dictionary
//   mvek::run::Program p(src, dict, {.dataDir = "/srv/invoice"});         // throws SourceError
//   p.run();   // on a runtime thread: the start window to the end; SourceError on a runtime fault
//
// What the program holds becomes the runtime's own: its variables, groups
// and queues are records of packed fields; files of the dictionary open
// through the driver the dictionary names (always read-only: a report
// program never changes the application's data), the export files through
// the ASCII and BASIC drivers; windows are runtime window descriptions with
// their controls bound to the program's values; reports are the report
// runtime's layouts, their pages handed to the print preview when the
// report is closed.
//
// Windows with a TIMER receive a timer event whenever the program asks for
// an event and none is waiting, so the progress window's wait for its next
// tick never slows the gathering (the report program component does the
// same).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generator/run/dictionary.h"
#include "generator/run/syntax.h"

namespace rt::ui {
class Window;
}

namespace mvek::run {

class Program;

// Answers a program's windows without a person: the command line's way
// in. opened() is called when the program opens a window (it may set the
// window's values through Program::setValue and post events to it);
// idle() when the program waits for an event of a window that has none
// waiting: false lets it wait, true means events were posted. A window
// the pilot leaves without events is closed, so a program never waits for
// nobody.
class Pilot {
 public:
  virtual ~Pilot() = default;
  virtual void opened(Program& p, const std::string& window, rt::ui::Window& w) = 0;
  virtual bool idle(Program& p, const std::string& window, rt::ui::Window& w) = 0;
};

struct RunOptions {
  std::string dataDir;           // where the dictionary's data files are; "" the working directory
  std::shared_ptr<Pilot> pilot;  // none: a person answers
  // More statements than this end the run with a located fault; 0: no
  // limit. For running programs nobody wrote (mutated ones in tests).
  uint64_t statementLimit = 0;
};

class Program {
 public:
  // Reads and binds; throws SourceError for the first fault in the sources
  // (syntax, a name declared nowhere, a file the dictionary does not hold,
  // an attribute or picture the runtime cannot use).
  Program(const SourceSet& src, const Dictionary& dict, RunOptions options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the main body on the calling runtime thread. Throws SourceError
  // for a fault found while running (a value a field cannot hold, routines
  // calling each other without end); whatever the program opened is closed.
  void run();

  // A variable or field by name ("StartingBillTo", "DQ:LastName") set from
  // typed text as an entry with `picture` takes it (no picture: as text).
  // False when there is no such value or the text does not fit.
  bool setValue(const std::string& name, const std::string& typed, const std::string& picture = {});
  std::string valueText(const std::string& name) const;

  // How data files were found where not as the dictionary says (a native
  // file read for a BTRIEVE one), one line each.
  const std::vector<std::string>& notes() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> p_;
};

}  // namespace mvek::run
