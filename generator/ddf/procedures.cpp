/*
 * Lets the user pick files and write DDF files for them, and shows two checks of the dictionary as
 * lists. Queues and totals are locals of the procedure being run, and the window builders bind
 * controls straight to those variables, so a changed value reaches the screen at the next
 * display(). The selection, the writing and the scans are done by functions called from here,
 * which report back through hooks: a plain message box and, where given, a callback that redraws a
 * progress window. The two checks fill their list first and open a result window only when it has
 * rows.
 */
#include "generator/ddf/procedures.h"

#include "generator/ddf/checks.h"
#include "generator/ddf/writer.h"
#include "runtime/app/error_manager.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <optional>

namespace mvek {

namespace {

using namespace rt::ui;

// Every message of these procedures is a plain box: the text, an OK button.
void plainMessage(const std::string& text) { message(text); }

// ------------------------------------------------------------ windows

WindowDesc createDdfWindow(rt::String<64>& location, int64_t& totalFiles) {
  // The entry and the file count are bound to the caller's variables, so both must outlive the
  // window built from this description.
  WindowDesc d("Create DDF Files", WindowKind::MdiChild);
  d.size(260, 200)
      .add(ctl::prompt("Location of files (path):").named("?PROMPT1").at(8, 8, 90, 10))
      .add(ctl::entry("?FILELOCATION", "@s64", location).at(100, 7, 152, 12))
      .add(ctl::string("Double click to select (or deselect):").named("?STRING1").at(8, 26, 160, 10))
      .add(ctl::list("?FILESELECTLIST")
               .column("Selected?", 40, {}, Align::Left, "Q:Selected")
               .column("File Name", 160, {}, Align::Left, "Q:FileName")
               .at(8, 38, 244, 110))
      .add(ctl::button("?SELECTALLBUTTON", "Select All").at(8, 154, 50, 14))
      .add(ctl::button("?SELECTNONEBUTTON", "Select None").at(62, 154, 50, 14))
      .add(ctl::string("?TOTALFILES", "@n4", totalFiles).at(150, 156, 24, 10))
      .add(ctl::string("Files").named("?STRING4").at(178, 156, 30, 10))
      .add(ctl::button("?OKBUTTON", "Create DDFs").defaultButton().at(140, 178, 54, 14))
      .add(ctl::button("?CANCELBUTTON", "Cancel").cancelButton().at(198, 178, 54, 14));
  return d;
}

// The totals are bound by reference: the writer increases them and the caller's display() shows
// the new figures, with no values passed through the hook.
WindowDesc ddfProgressWindow(DdfTotals& t) {
  WindowDesc d("Caption", WindowKind::Dialog);
  d.size(150, 56)
      .add(ctl::prompt("File records written:").at(8, 8, 84, 10))
      .add(ctl::string("?TOTAL:FILES", "@n6", t.Files).at(100, 8, 40, 10))
      .add(ctl::prompt("Index records written:").at(8, 22, 84, 10))
      .add(ctl::string("?TOTAL:INDEXES", "@n6", t.Indexes).at(100, 22, 40, 10))
      .add(ctl::prompt("Field records written:").at(8, 36, 84, 10))
      .add(ctl::string("?TOTAL:FIELDS", "@n8", t.Fields).at(100, 36, 40, 10));
  return d;
}

WindowDesc scanProgressWindow(TypeScanTotals& t) {
  WindowDesc d("Processing - Please Wait", WindowKind::Dialog);
  d.size(150, 56)
      .add(ctl::prompt("Files scanned:").at(8, 8, 84, 10))
      .add(ctl::string("?TOTALFILESSCANNED", "@n7", t.filesScanned).at(100, 8, 40, 10))
      .add(ctl::prompt("Btrieve files found:").at(8, 22, 84, 10))
      .add(ctl::string("?TOTALBTRIEVEFILES", "@n7", t.btrieveFiles).at(100, 22, 40, 10))
      .add(ctl::prompt("Fields scanned:").at(8, 36, 84, 10))
      .add(ctl::string("?TOTALFIELDSSCANNED", "@n7", t.fieldsScanned).at(100, 36, 40, 10));
  return d;
}

// The last argument of a column names the queue field that fills it; the headings play no part in
// this, which is why "Name" can appear twice. These names have to match the layout handed to
// showList.
WindowDesc invalidTypesWindow() {
  WindowDesc d("Fields With Invalid Btrieve Data Types", WindowKind::MdiChild);
  d.size(340, 190)
      .add(ctl::list("?LIST1")
               .column("File", 20, "@n3", Align::Right, "Q:FileNo")
               .column("Name", 90, {}, Align::Left, "Q:FileName")
               .column("Field", 24, "@n3", Align::Right, "Q:FieldNo")
               .column("Name", 110, {}, Align::Left, "Q:FieldName")
               .column("Data Type", 70, {}, Align::Left, "Q:DataType")
               .at(8, 8, 324, 154))
      .add(ctl::button("?CLOSEBUTTON", "Close").defaultButton().at(282, 170, 50, 14));
  return d;
}

WindowDesc duplicateNamesWindow() {
  WindowDesc d("Find Field Names Which Are Duplicated In The First 20 Bytes", WindowKind::MdiChild);
  d.size(380, 230)
      .add(ctl::string("This routine will show all field names defined in the Morvane dictionary which become")
               .named("?STRING1").at(8, 6, 364, 10))
      .add(ctl::string("duplicates when truncated to 20 characters.  The DDF files only allow 20 characters,")
               .named("?STRING2").at(8, 16, 364, 10))
      .add(ctl::string("and thus can potentially cause this problem.  It is best to revise the offending data")
               .named("?STRING3").at(8, 26, 364, 10))
      .add(ctl::string("names so that they are unique within the first 20 characters.")
               .named("?STRING4").at(8, 36, 364, 10))
      .add(ctl::list("?LIST1")
               .column("File", 20, "@n3", Align::Right, "Q:FileNo")
               .column("Name", 90, {}, Align::Left, "Q:FileName")
               .column("Field", 24, "@n4", Align::Right, "Q:FieldNo")
               .column("Name", 130, {}, Align::Left, "Q:FieldName")
               .column("20 Bytes", 90, {}, Align::Left, "Q:FieldName20")
               .at(8, 50, 364, 150))
      .add(ctl::button("?CLOSEBUTTON", "Close").defaultButton().at(322, 208, 50, 14));
  return d;
}

template <class Q>
void showRows(Window& w, const char* list, const Q& queue, const rt::Layout& layout) {
  // The columns come from the control itself, so the window description alone decides which queue
  // fields are shown and in what order. Call this again after changing the queue, as refresh does
  // in CreateDDFFiles.
  w.setRows(list, rowsFrom(queue, layout, w.control(list).columns));
}

// A result list in its window until Close (or the close box).
template <class Q>
void showList(WindowDesc desc, const Q& queue, const rt::Layout& layout) {
  Window w(std::move(desc));
  w.open();
  showRows(w, "?LIST1", queue, layout);
  // accept() yields a false value once the window is closed by other means, which ends the loop
  // without the button.
  while (auto e = w.accept())
    if (e.accepted("?CLOSEBUTTON")) break;
}

// Changes the queue's records directly and leaves the count of selected files alone; the caller
// has to set that and refill the list.
void setAll(SelectionList& list, const char* mark) {
  for (auto& e : list) e.Selected = mark;
}

}  // namespace

void CreateDDFFiles() {
  rt::ProcedureScope scope("CreateDDFFiles");
  SelectionList list;
  int64_t totalFiles = 0;
  const DdfHooks messages{plainMessage, {}};
  // Without a selection there is nothing to show, so the procedure ends before any window opens.
  if (!fillSelection(list, totalFiles, messages)) return;

  rt::String<64> location;
  Window w(createDdfWindow(location, totalFiles));
  w.open();
  // Refills the list, puts the highlight back on a row counted from 1, and redraws so that the
  // bound count is current. Row 0 means no row and leaves the highlight unset.
  auto refresh = [&](size_t row) {
    showRows(w, "?FILESELECTLIST", list, selectionLayout());
    if (row) w.select("?FILESELECTLIST", row);
    w.display();
  };
  refresh(list.records() ? 1 : 0);
  while (auto e = w.accept()) {
    if (e.accepted("?FILELOCATION")) {
      // acceptLocation works on the bound variable, so the entry is redrawn to show what it now
      // holds.
      acceptLocation(location);
      w.display("?FILELOCATION");
    } else if (e.doubleClicked("?FILESELECTLIST")) {
      // When the event carries no row, the highlighted one is used.
      size_t row = e.row() > 0 ? size_t(e.row()) : w.choice("?FILESELECTLIST");
      // get() loads the record into list.buf, where the mark is read and changed; a row that
      // cannot be fetched is ignored, leaving the count untouched.
      if (!list.get(row)) continue;
      // The count moves with the mark. After Select All on 6 files it is 6; a double click on one
      // of them turns its Y into N and gives 5, and a second one restores Y and 6.
      if (list.buf.Selected == "Y") {
        list.buf.Selected = "N";
        --totalFiles;
      } else {
        list.buf.Selected = "Y";
        ++totalFiles;
      }
      // Until put() the new mark exists only in the buffer; it must be stored before refresh reads
      // the queue.
      list.put();
      refresh(row);
    } else if (e.accepted("?SELECTALLBUTTON")) {
      setAll(list, "Y");
      totalFiles = int64_t(list.records());
      // The choice is read before refresh replaces the rows, so the highlight stays where it was.
      refresh(w.choice("?FILESELECTLIST"));
    } else if (e.accepted("?SELECTNONEBUTTON")) {
      setAll(list, "N");
      totalFiles = 0;
      refresh(w.choice("?FILESELECTLIST"));
    } else if (e.accepted("?CANCELBUTTON")) {
      break;
    } else if (e.accepted("?OKBUTTON")) {
      // A blank location keeps the window open with the selection intact, so the user can fill it
      // in and press the button again.
      if (location.blank()) {
        message(kNoLocation);
        continue;
      }
      // Declared before the progress window bound to it, and so destroyed after it.
      DdfTotals totals;
      Window progress(ddfProgressWindow(totals));
      progress.open();
      // Runs to its end inside this event; the second hook redraws the progress window as the
      // totals grow. Whatever the outcome, the break below ends the procedure, closing the
      // progress window first and then the selection window.
      writeDdfFiles(list, location.raw(), totals, {plainMessage, [&progress] { progress.display(); }});
      break;
    }
  }
}

void FindInvalidBtrieveTypes() {
  rt::ProcedureScope scope("FindInvalidBtrieveTypes");
  InvalidTypeList list;
  TypeScanTotals totals;
  {
    // Empty until the scan calls the second hook, so a scan that never gets that far shows no
    // progress window. The block ends its life before the result list or the closing message
    // appears.
    std::optional<Window> progress;
    CheckHooks hooks{plainMessage,
                     [&] {
                       progress.emplace(scanProgressWindow(totals));
                       progress->open();
                     },
                     [&] {
                       // Guards against a progress call arriving before the window has been made.
                       if (progress) progress->display();
                     }};
    findInvalidTypes(list, totals, hooks);
  }  // the progress window closes
  if (list.records() == 0) {
    message(kNoInvalidTypes);
    return;
  }
  showList(invalidTypesWindow(), list, invalidTypeLayout());
}

void FindDuplicateFieldNames() {
  rt::ProcedureScope scope("FindDuplicateFieldNames");
  DuplicateNameList list;
  // The two empty hooks mean that this check runs without a progress window; only messages are
  // shown.
  findDuplicateNames(list, {plainMessage, {}, {}});
  if (list.records() == 0) {
    message(kNoDuplicateNames);
    return;
  }
  showList(duplicateNamesWindow(), list, duplicateNameLayout());
}

}  // namespace mvek
