// Printing the page model, and the application object command-line jobs
// and tests need for drawing without a display.
#pragma once

#include "runtime/report/page.h"

#include <QString>

#include <memory>

class QApplication;
class QPrinter;

namespace rt::report {

// Prints on the printer as it was set up (its page range, when it has one,
// is honoured); paper and orientation come from the document.
bool printDocument(const Document& doc, QPrinter& printer, QString* error = nullptr);

// Makes sure a Qt application object exists, so command-line jobs and tests
// can write PDFs with no display: when there is none it creates one on the
// offscreen platform for its own lifetime. When one exists it does nothing.
class OffscreenGui {
 public:
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  int argc_ = 3;
  char* argv_[4];
  std::unique_ptr<QApplication> app_;
};

}  // namespace rt::report
