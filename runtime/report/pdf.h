// A report's pages as a PDF file, for code that has no business with the
// toolkit (command-line jobs and the libraries behind them):
//
//   std::string why = rt::report::savePdf(outcome.pages, "fields.pdf", "FILE DEFINITION");
//   if (!why.empty()) err << why << "\n";
//
// Library rt_report_pdf (qt/pdf.cpp): it draws with Qt's painting only, no
// widgets, and without a display on the offscreen platform.
#pragma once

#include "runtime/report/page.h"

#include <string>

namespace rt::report {

// Writes every page, the title in the file's properties. Returns why the
// file could not be written ("The report has no pages.", "Cannot write the
// file ..."), empty when it was.
std::string savePdf(const Document& doc, const std::string& path, const std::string& title = {});

}  // namespace rt::report
