// A whole procedure in the style of the programs' own: two windows one
// after the other, a list filled from a queue, a file dialog, messages and
// a nested modal window, all driven by the scripted user.
#include "runtime/data/queue.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/window.h"

#include <gtest/gtest.h>

namespace {

using namespace rt::ui;
using rt::ui::headless::HeadlessBackend;
using rt::ui::headless::ScriptedUser;

struct DqEntry {
  rt::String<80> PathAndFileID;
};

const rt::Layout& dqLayout() {
  static const rt::Layout l =
      rt::LayoutBuilder<DqEntry>("DQ", "DQ").field("PathAndFileID", &DqEntry::PathAndFileID).build();
  return l;
}

// The test fills dq before run() starts and afterwards reads log to see which steps were reached
// and in what order; path is the value behind the second window's entry.
struct Importer {
  rt::Queue<DqEntry> dq;
  rt::String<80> path;
  std::vector<std::string> log;

  void run() {
    {
      WindowDesc d("Get The Morvane Dictionary");
      d.add(ctl::string("go to Morvane, open the dictionary, and select Export Text from"))
          .add(ctl::button("?OKBUTTON", "Next").defaultButton())
          .add(ctl::button("?CANCELBUTTON", "Cancel").cancelButton());
      // The inner block ends this window's life before the second one is described and opened.
      Window w(d);
      w.open();
      // Stays false on Cancel and also when accept() ends the loop by itself, so in both cases
      // run() returns without opening the second window.
      bool next = false;
      while (auto e = w.accept()) {
        if (e.accepted("?CANCELBUTTON")) break;
        if (e.accepted("?OKBUTTON")) {
          next = true;
          break;
        }
      }
      if (!next) return;
    }
    WindowDesc d("Enter Dictionary Path and File ID");
    d.add(ctl::prompt("Full path and file ID:").named("?PROMPT1"))
        .add(ctl::entry("?TXDPATHANDFILEID", "@s80", path))
        .add(ctl::list("?DICTIONARYLIST").column("Path And File ID", 200, "@s80", Align::Left, "DQ:PathAndFileID"))
        .add(ctl::button("?NEXTBUTTON", "Next").defaultButton())
        .add(ctl::button("?BROWSEFILESBUTTON", "..."))
        .add(ctl::button("?CLOSESECONDWINDOW", "Cancel").cancelButton())
        .add(ctl::button("?OPTIONS", "Options"));
    Window w(d);
    w.open();
    w.setRows("?DICTIONARYLIST", rowsFrom(dq, dqLayout(), w.control("?DICTIONARYLIST").columns));
    while (auto e = w.accept()) {
      // The choice is read and the record fetched for a double click alone. get() loads the chosen
      // row into dq.buf; when it fails, path keeps its value.
      if (e.doubleClicked("?DICTIONARYLIST") && dq.get(w.choice("?DICTIONARYLIST"))) {
        path = dq.buf.PathAndFileID;
        w.display();
      }
      if (e.accepted("?BROWSEFILESBUTTON")) {
        // The result is not looked at: a cancelled dialog leaves path as it was, and display()
        // then shows the same text again.
        openFile("Select TXD file", "*.txd", path);
        w.display();
      }
      // options() runs its own accept loop to the end before this loop asks for another event.
      if (e.accepted("?OPTIONS")) options();
      if (e.accepted("?CLOSESECONDWINDOW")) return;
      if (e.accepted("?NEXTBUTTON")) {
        if (path.blank()) {
          message("Enter the path and file ID of the export.");
          // Back to accept() with the window still open, so the path can be filled in and Next
          // pressed again.
          continue;
        }
        break;
      }
    }
    // Closed before the question below is asked; the test checks that this window is gone while
    // the message waits.
    w.close();
    log.push_back("reading " + path.str());
    if (message("Create the DDF files now?", "Import", Icon::Exclamation, Yes | No, No) == Yes)
      log.push_back("DDF files");
  }

  // A modal window on the procedure's own thread.
  void options() {
    WindowDesc d("Import Options", WindowKind::Dialog);
    d.add(ctl::button("?OK", "OK"));
    Window w(d);
    w.open();
    while (auto e = w.accept())
      if (e.accepted("?OK")) break;
    log.push_back("options");
  }
};

TEST(ProcedureTest, ImportWindowsRunUnderTheScriptedUser) {
  HeadlessBackend ui;
  ScriptedUser user(ui);
  Importer imp;
  for (const char* p : {"C:\\DICT\\ORDERS.TXD", "C:\\DICT\\MVEK.TXD"}) {
    imp.dq.buf.PathAndFileID = p;
    imp.dq.add();
  }
  start([&] { imp.run(); }, 25000);

  user.waitForWindow("Get The Morvane Dictionary").press("?OKBUTTON");
  auto w = user.waitForWindow("Enter Dictionary Path and File ID");
  // ASSERT, not EXPECT: the next line indexes the second row and must not run on a shorter list.
  ASSERT_EQ(w.rows("?DICTIONARYLIST").size(), 2u);
  EXPECT_EQ(w.rows("?DICTIONARYLIST")[1].cells[0], "C:\\DICT\\MVEK.TXD");

  w.press("?NEXTBUTTON");
  user.answer(Ok, "Enter the path");
  w.press("?BROWSEFILESBUTTON");
  EXPECT_EQ(user.fileDialog().patterns, "*.txd");
  user.cancelFileDialog();
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), "");
  // Double clicks count rows from 1 while rows() is indexed from 0, so row 2 is the MVEK.TXD entry
  // checked above.
  w.doubleClick("?DICTIONARYLIST", 2);
  EXPECT_EQ(w.text("?TXDPATHANDFILEID"), "C:\\DICT\\MVEK.TXD");

  w.press("?OPTIONS");
  user.waitForWindow("Import Options").press("?OK");
  w.press("?NEXTBUTTON");
  EXPECT_FALSE(user.isOpen("Enter Dictionary Path and File ID"));
  const auto& m = user.message();
  EXPECT_EQ(m.defaultButton, No);
  user.answer(Yes);
  EXPECT_EQ(imp.log, (std::vector<std::string>{"options", "reading C:\\DICT\\MVEK.TXD", "DDF files"}));
  user.finish();
}

}  // namespace
