/*
 * Plays the user's part when a generated program opens a window. opened() recognises the window by
 * a button it contains, sets fields from the stored answers, refreshes the display and posts
 * button presses in order. The branches exclude one another, so the first known button decides.
 * Values that do not fit and missing buttons that an answer asked for are collected in refused_
 * rather than thrown, so callers must look there afterwards.
 */
#include "generator/run/pilot.h"

#include "runtime/ui/window.h"

namespace mvek::run {

namespace {

bool has(const rt::ui::Window& w, const char* control) { return w.desc().find(control) != nullptr; }

void press(rt::ui::Window& w, const char* control) {
  // A missing control is passed over silently; pressAsked() is the variant that records it.
  if (has(w, control)) w.post(rt::ui::Event::acceptedFor(w.number(control)));
}

// The entry that follows a prompt in the window's description.
const rt::ui::ControlDesc* entryAfter(const rt::ui::WindowDesc& d, const char* prompt) {
  bool seen = false;
  for (const rt::ui::ControlDesc& c : d.controls) {
    // Tested before seen is set, so the search starts after the prompt; other controls in between
    // are skipped.
    if (seen && c.kind == rt::ui::ControlKind::Entry) return &c;
    if (rt::ui::sameName(c.name, prompt)) seen = true;
  }
  return nullptr;
}

}  // namespace

void AnsweringPilot::set(Program& p, rt::ui::Window& w, const std::string& control, const std::string& typed) {
  const rt::ui::ControlDesc& c = w.control(control);
  // Drops the leading "?" of the control name to get the field name.
  std::string field = control.substr(1);
  if (!p.setValue(field, typed, c.picture.spec()))
    refused_.push_back(field + ": '" + typed + "' does not fit " +
                       (c.picture.spec().empty() ? std::string("the field") : c.picture.spec()));
}

void AnsweringPilot::pressAsked(rt::ui::Window& w, const char* control, const char* what) {
  if (has(w, control))
    press(w, control);
  else
    refused_.push_back(std::string("the program has no ") + control + " in its preview: its spec has no " + what);
}

void AnsweringPilot::opened(Program& p, const std::string& window, rt::ui::Window& w) {
  seen_.push_back(window);
  const rt::ui::WindowDesc& d = w.desc();
  if (has(w, "?OkButton")) {
    // A range the window cannot take is recorded, but OK is still pressed and the run continues.
    if ((!a_.from.empty() || !a_.to.empty()) && !has(w, "?StartingValuePrompt"))
      refused_.push_back("the start window has no range to take " + a_.from + " to " + a_.to);
    if (const rt::ui::ControlDesc* from = entryAfter(d, "?StartingValuePrompt"); from && !a_.from.empty())
      set(p, w, from->name, a_.from);
    if (const rt::ui::ControlDesc* to = entryAfter(d, "?EndingValuePrompt"); to && !a_.to.empty())
      set(p, w, to->name, a_.to);
    if (a_.sample && has(w, "?PrintSamplePageOnly")) p.setValue("PrintSamplePageOnly", "1");
    w.display();
    press(w, "?OkButton");
  } else if (has(w, "?PrintButton")) {
    if (a_.print) press(w, "?PrintButton");
    if (!a_.csv.empty()) pressAsked(w, "?ExportButton", "export");
    // Printing or exporting the summary also requires opening it first, so any of the three
    // answers presses this button.
    if (a_.summary || a_.printSummary || !a_.summaryCsv.empty()) pressAsked(w, "?SummaryButton", "summary");
    press(w, "?CancelReportButton");
  } else if (has(w, "?OkExportButton")) {
    p.setValue("CsvFid", a_.csv);
    w.display();
    press(w, "?OkExportButton");
  } else if (has(w, "?CloseSummaryWindow")) {
    if (a_.printSummary) press(w, "?PrintSummaryReport");
    if (!a_.summaryCsv.empty()) press(w, "?ExportSummaryData");
    press(w, "?CloseSummaryWindow");
  } else if (has(w, "?OkExportSummaryButton")) {
    p.setValue("CsvFid2", a_.summaryCsv);
    w.display();
    press(w, "?OkExportSummaryButton");
  }
}

bool AnsweringPilot::idle(Program&, const std::string&, rt::ui::Window&) { return false; }

}  // namespace mvek::run
