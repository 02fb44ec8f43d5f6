/*
 * Describes two small captionless windows and runs each in a short event loop of its own. The two
 * description functions only build data, so the windows can be inspected without being opened. The
 * two procedures hand a description to runTimed with a time limit and the choice of closing on
 * lost focus.
 */
#include "invoice/shell/splash.h"

#include "runtime/app/error_manager.h"
#include "runtime/app/settings.h"
#include "runtime/ui/window.h"

namespace inv {

using namespace rt::ui;

namespace {

// Runs a window that closes on its timer, on an alerted key or click, or
// when told to; `onFocusLoss` also closes it when it loses the focus.
void runTimed(const char* procedure, const WindowDesc& d, int timer, bool onFocusLoss) {
  rt::ProcedureScope scope(procedure);
  Window w(d);
  w.open();
  while (auto e = w.accept()) {
    if (e.windowEvent(EventKind::OpenWindow)) {
      // The placement is put back before the timer starts, so the time limit counts from the open
      // window.
      rt::restorePlacement(w, procedure);
      w.setTimer(timer);
    } else if (e.windowEvent(EventKind::CloseWindow)) {
      rt::keepPlacement(w, procedure);
    } else if (e.windowEvent(EventKind::Timer) || e.kind == EventKind::AlertKey ||
               (onFocusLoss && e.windowEvent(EventKind::LoseFocus))) {
      // Posting the event instead of leaving the loop sends all these ways of closing through the
      // CloseWindow branch, which saves the placement.
      w.post(Event(EventKind::CloseWindow));
    }
  }
}

}  // namespace

WindowDesc splashWindow() {
  WindowDesc d(kSplashTitle, WindowKind::Captionless);
  // Only mouse buttons are alerted here, so no key press closes this window early.
  d.size(230, 92).cursor("GLOVE.CUR").alert(key::MouseLeft).alert(key::MouseLeft2).alert(key::MouseRight);
  const Font courier{"Courier New", 20, kDefaultColour, 700};
  d.add(ctl::string("ORDER ENTRY ").font(courier).at(10, 10, 160, 16));
  d.add(ctl::string("INVOICE SYSTEM").font(courier).at(10, 30, 160, 16));
  d.add(ctl::image("INVOICE.ICO").at(180, 10, 40, 40));
  d.add(ctl::line().at(10, 58, 210, 1));
  d.add(ctl::string("Revised using Morvane 5").at(10, 70, 210, 10));
  return d;
}

WindowDesc aboutWindow() {
  WindowDesc d(kAboutTitle, WindowKind::Captionless);
  d.size(230, 120).cursor("GLOVE.CUR");
  for (int k : {key::MouseLeft, key::MouseRight, key::Enter, key::Esc, key::Space}) d.alert(k);
  const Font britannic{"Britannic Bold", 18, kDefaultColour, 700};
  d.add(ctl::string("Order Entry ").font(britannic).at(10, 8, 150, 16));
  d.add(ctl::string("Invoice System").font(britannic).at(10, 26, 150, 16));
  d.add(ctl::image("ORDER.ICO").at(180, 8, 40, 40));
  d.add(ctl::prompt("Created by:").at(10, 56, 80, 10));
  d.add(ctl::string("The developers of mvek and invoice,").at(20, 70, 200, 10));
  d.add(ctl::string("on a runtime and class library of their own.").at(20, 82, 200, 10));
  d.add(ctl::string("Click or press a key to close.").at(20, 100, 200, 10));
  return d;
}

// The timer counts hundredths of a second: 500 is 5 seconds here, and 1000 below is 10.
void SplashScreen() { runTimed("SplashScreen", splashWindow(), 500, true); }

void AboutAuthor() { runTimed("AboutAuthor", aboutWindow(), 1000, false); }

}  // namespace inv
