// Update form: one record of a file inserted, changed, deleted or viewed.
//
// A form procedure describes its window, names its titles, and runs:
//
//   void UpdateDbFiles() {
//     rt::ui::WindowDesc d("Update the DbFiles File", rt::ui::WindowKind::MdiChild);
//     d.add(ctl::prompt("&File Name:")).add(ctl::entry("?DBF:FILENAME", "@s30", DBF.FileName))
//      ...
//      .add(ctl::button("?OK", "OK").defaultButton())
//      .add(ctl::button("?CANCEL", "Cancel").cancelButton())
//      .add(ctl::button("?HELP", "Help").standard(rt::ui::StdAction::Help));
//     rt::Form f(dbFilesRel(), "UpdateDbFiles", d);
//     f.titles("Adding a DbFiles Record", "Changing a DbFiles Record");
//     f.run();
//   }
//
// run() takes the request from rt::globalRequest (clearing it) and leaves
// the outcome in rt::globalResponse: completed after a save (or delete),
// cancelled otherwise.
//
//   insert  the record is primed (defaults, automatic numbers; the caller
//           has put the parent's link values into the buffer); Cancel
//           removes the reserved record again
//   change  the record in the buffer (the caller read it) is written back;
//           a change made meanwhile by another window or program refuses
//           the write and the record is read again
//   delete  "Confirm Delete", then the delete through the relation manager
//           (referential actions); without opening the window unless
//           deleteInWindow() asks for it (then OK confirms and deletes)
//   view    the record is shown; OK closes, nothing is written
//
// OK accepts every field control once more in window order (the
// procedure's fieldAccepted() rules run again) and, when none fails, writes
// with the full field checks; a failing check keeps the form open with the
// field focused. Cancel asks before losing changes ("Save Record" with Yes,
// No and Cancel, or "Changes will be lost!" with Yes and No). The history
// command (the frame's "Previous value" button, or Ctrl+') fills the
// focused entry with that field of the last record saved from this form.
// The frame's navigation buttons save and end the form with a navigation
// request (takeFormNavigation()), so the caller moves and goes on.
//
// A form whose record goes with writes to other files (a sale's line with
// the stock and its history) frames them in one transaction:
//
//   f.transaction({&products(), &invHist()});
//   bool writeAlong() override {            // inside the transaction
//     if (products().tryUpdate(held) != rt::Level::Benign) return refuseWrite(*products().lastRefusal());
//     ...
//   }
//
// Then OK runs the record's full checks (with their messages), begins the
// transaction, runs writeAlong() and writes (or deletes) the record with
// the quiet file operations, and commits. If any step fails, everything is
// rolled back, the files' buffers are as before, the step's message is
// shown after the rollback, and the form stays open with what was typed.
// Nothing is shown while the transaction is open, so other windows and
// programs wait for it no longer than the writes take.
//
// A procedure with rules of its own derives and overrides only the hooks it
// needs.
#pragma once

#include "runtime/app/relation_manager.h"
#include "runtime/ui/request.h"
#include "runtime/ui/window.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rt {

enum class CancelQuestion { None, SaveRecord, ChangesLost };

// The navigation button (3001-3013) that ended the last form; 0 for none.
// Taking it clears it.
int takeFormNavigation();
void setFormNavigation(int nav);

class Form {
 public:
  Form(RelationManager& rm, std::string procedure, ui::WindowDesc desc);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // ----------------------------------------------------------- description
  Form& titles(std::string insert, std::string change, std::string view = "View Record");
  Form& cancelQuestion(CancelQuestion q);   // default SaveRecord
  Form& askAddAnother(bool on = true);      // "Record Added ... add another record?" after an insert
  Form& deleteInWindow(bool on = true);     // a delete opens the window; OK confirms and deletes
  Form& refuse(Request r);                  // "Invalid Request" before the window opens
  Form& buttons(std::string ok, std::string cancel);  // default "?OK", "?CANCEL"
  // With deleteInWindow(): whether OK asks "Confirm Delete" first (default
  // on); off when the window itself is the confirmation.
  Form& confirmDelete(bool on);
  // The record's write and writeAlong() in one transaction over the form's
  // file and these (see above). The form's file has no referential actions.
  Form& transaction(std::vector<FileManager*> alongWith);
  ui::WindowDesc& window() { return desc_; }

  // ------------------------------------------------------------------ run
  void run();

  // For the hooks, while running.
  ui::Window& win() { return *win_; }
  Request request() const { return request_; }
  FileManager& file() const { return rm_.file(); }
  RelationManager& relations() const { return rm_; }
  // True while OK accepts every field again.
  bool acceptingAll() const { return acceptingAll_; }
  // The field (1-based) a control is bound to; 0 when it shows no field of
  // this file.
  int fieldOf(int control) const;
  // The control bound to a field; 0 when none.
  int controlOf(int fieldNo) const;
  // The quiet check of the control's field: on failure the focus goes back
  // to it.
  Level checkQuiet(int control);
  // The check of the control's field as a form runs it when the field is
  // accepted: quiet while the user types, with its message while OK
  // accepts every field (the message is shown when the record is saved).
  // On failure the focus goes back to the control.
  Level checkField(int control);
  // Ends the form now with this response (a rule that gives up the record).
  void finish(Response r);
  bool finished() const { return done_; }
  // Whether the window is open (priming happens before it opens).
  bool windowOpen() const { return win_ != nullptr; }

 protected:
  virtual std::string title(Request r) const;
  virtual void opened() {}
  // A new record was primed (the insert, and each further one).
  virtual void primed() {}
  virtual bool takeEvent(const ui::Event&) { return false; }
  // A field control was accepted (by the user, or again at OK). A result
  // other than Benign stops: the focus stays on that control.
  virtual Level fieldAccepted(int /*control*/) { return Level::Benign; }
  virtual void fieldSelected(int /*control*/) {}
  // OK, after every field was accepted, before the write; false stays.
  virtual bool beforeWrite() { return true; }
  // In a transaction form: the procedure's own writes, inside the
  // transaction, before the record is written. Quiet operations only; on
  // failure return refuseWrite(...) with the message to show.
  virtual bool writeAlong() { return true; }
  virtual void afterWrite() {}
  // The write was refused because another window or program changed the
  // record since the form read it; the buffer now holds it as it is.
  virtual void reread() {}
  // Names the message a failed step of the transaction shows after the
  // rollback; returns false for `return refuseWrite(...)`.
  bool refuseWrite(Refusal r);
  bool refuseWrite(Msg m, MsgArgs a) { return refuseWrite(Refusal{m, std::move(a)}); }

 private:
  bool ok();             // true when the form is to close
  bool cancel();         // true when the form is to close
  bool acceptAll();
  bool write();
  bool writeFramed();
  bool removeRecord(bool confirm);
  void history();
  bool changed() const;
  bool primeRecord();
  void takeSnapshot();
  void navigate(int nav);

  RelationManager& rm_;
  std::string procedure_;
  ui::WindowDesc desc_;
  std::string insertTitle_, changeTitle_, viewTitle_ = "View Record";
  CancelQuestion cancel_ = CancelQuestion::SaveRecord;
  bool addAnother_ = false;
  bool deleteInWindow_ = false;
  bool confirmDelete_ = true;
  bool framed_ = false;
  std::vector<FileManager*> along_;
  std::optional<Refusal> refusal_;
  std::set<Request> refused_;
  std::string okName_ = "?OK", cancelName_ = "?CANCEL";

  ui::Window* win_ = nullptr;
  Request request_ = Request::None;
  Response response_ = Response::Cancelled;
  bool done_ = false;
  bool acceptingAll_ = false;
  HeldRecord held_;
  std::string snapshot_;  // the record as the form opened it (or primed it)
  std::string preset_;    // the buffer as the caller handed it over for an insert
};

}  // namespace rt
