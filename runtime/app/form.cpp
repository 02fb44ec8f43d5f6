/*
 * Edits one record of a file in a window whose controls are bound straight into the file's buffer,
 * so typing changes the buffer itself. A run takes the request, notes the record as read (held_,
 * which a write must still find) and as shown (snapshot_, which tells whether anything was typed),
 * then handles window events until done_ is set. OK, Cancel and navigation report whether the form
 * may close, while response_ separately carries the outcome for the caller. Saving goes through a
 * plain write or through one transaction with other files. Settings must be made before the run,
 * which works on a copy of the window description.
 */
#include "runtime/app/form.h"

#include "runtime/app/settings.h"
#include "runtime/files/errors.h"
#include "runtime/files/file.h"
#include "runtime/ui/help.h"

#include <map>
#include <stdexcept>

namespace rt {

namespace {

// Shared by all forms: run() resets it to 0, so a caller must take the value before it runs
// another form.
int formNavigation = 0;

// The last record saved from each form, for the history command.
std::map<std::string, std::string>& histories() {
  // Keyed by procedure name, each value being a whole record buffer. history() copies out of it by
  // field offset, so forms sharing a name must share a record layout.
  static std::map<std::string, std::string> h;
  return h;
}

// Decides which controls OK accepts again, which ones reach fieldAccepted() and which can get the
// focus after a failed record check. A new kind of entry control must be added here to take part
// in these.
bool isFieldControl(ui::ControlKind k) {
  using K = ui::ControlKind;
  return k == K::Entry || k == K::Check || k == K::Option || k == K::DropList || k == K::Combo;
}

constexpr int kHistoryKey = ui::key::Ctrl | '\'';

}  // namespace

int takeFormNavigation() {
  int n = formNavigation;
  formNavigation = 0;
  return n;
}

void setFormNavigation(int nav) { formNavigation = nav; }

Form::Form(RelationManager& rm, std::string procedure, ui::WindowDesc desc)
    : rm_(rm), procedure_(std::move(procedure)), desc_(std::move(desc)) {}

Form::~Form() = default;

Form& Form::titles(std::string insert, std::string change, std::string view) {
  insertTitle_ = std::move(insert);
  changeTitle_ = std::move(change);
  viewTitle_ = std::move(view);
  return *this;
}

Form& Form::cancelQuestion(CancelQuestion q) {
  cancel_ = q;
  return *this;
}

Form& Form::askAddAnother(bool on) {
  addAnother_ = on;
  return *this;
}

Form& Form::deleteInWindow(bool on) {
  deleteInWindow_ = on;
  return *this;
}

Form& Form::confirmDelete(bool on) {
  confirmDelete_ = on;
  return *this;
}

// An empty list still frames the form's own write in a transaction.
Form& Form::transaction(std::vector<FileManager*> alongWith) {
  framed_ = true;
  along_ = std::move(alongWith);
  return *this;
}

bool Form::refuseWrite(Refusal r) {
  refusal_ = std::move(r);
  return false;
}

// Calls add up, so several requests can be refused.
Form& Form::refuse(Request r) {
  refused_.insert(r);
  return *this;
}

Form& Form::buttons(std::string ok, std::string cancel) {
  okName_ = std::move(ok);
  cancelName_ = std::move(cancel);
  return *this;
}

// An empty insert or change title falls back to the window's own, but an empty view title is used
// as it is. A delete shows the window's title.
std::string Form::title(Request r) const {
  switch (r) {
    case Request::Insert: return insertTitle_.empty() ? desc_.title : insertTitle_;
    case Request::Change: return changeTitle_.empty() ? desc_.title : changeTitle_;
    case Request::View: return viewTitle_;
    default: return desc_.title;
  }
}

// Finds the field by address: the bound variable's distance from the buffer's start must equal a
// field's offset. With the buffer at 1000 and a control bound to 1030, the offset is 30; if the
// third field starts there, the result is 3.
int Form::fieldOf(int control) const {
  const ui::ControlDesc* c = win_ ? &win_->control(control) : desc_.find(control);
  if (!c || !c->binding.bound()) return 0;
  const auto* base = static_cast<const char*>(file().buffer());
  const auto* at = static_cast<const char*>(c->binding.address());
  // A control may be bound to a variable outside this record, which counts as no field.
  if (at < base || at >= base + file().layout().size) return 0;
  uint32_t off = uint32_t(at - base);
  const auto& fields = file().layout().fields;
  // A group starts at the same offset as its first member, so it is skipped to let the member
  // match.
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].offset == off && fields[i].type != FieldType::Group) return int(i + 1);
  return 0;
}

// Needs the open window. When two controls show the same field, the first in window order wins.
int Form::controlOf(int fieldNo) const {
  int found = 0;
  win_->desc().forEach([&](const ui::ControlDesc& c) {
    if (!found && c.number > 0 && isFieldControl(c.kind) && fieldOf(c.number) == fieldNo) found = c.number;
  });
  return found;
}

Level Form::checkQuiet(int control) {
  int no = fieldOf(control);
  if (!no) return Level::Benign;
  Level l = file().validateField(no, true);
  if (l != Level::Benign) win_->focus(control);
  return l;
}

Level Form::checkField(int control) {
  if (!acceptingAll()) return checkQuiet(control);
  int no = fieldOf(control);
  if (!no) return Level::Benign;
  Level l = file().validateField(no, false);
  if (l != Level::Benign) win_->focus(control);
  return l;
}

// Closes nothing itself: run() sees done_ once the current event is handled. Called from a hook
// during OK before the write, it makes ok() return without writing.
void Form::finish(Response r) {
  response_ = r;
  done_ = true;
  if (r == Response::Cancelled && file().primed()) file().cancelPrimed();
}

void Form::takeSnapshot() { snapshot_ = file().saveBuffer(); }

// Compares bytes, so a value typed and then put back counts as unchanged, while a hook that alters
// the buffer after the snapshot counts as a change.
bool Form::changed() const { return file().saveBuffer() != snapshot_; }

bool Form::primeRecord() {
  // Each further record starts from the caller's values again, such as a parent's link, and not
  // from the record just saved.
  if (!preset_.empty()) file().restoreBuffer(preset_);
  // A transaction form takes its automatic numbers inside its transaction:
  // a reserved record would stay behind if the transaction was refused and
  // the cancel's delete too.
  if (file().prime(!framed_) != Level::Benign) return false;
  // Runs before the snapshot, so values the hook fills in do not make Cancel ask about losing
  // changes.
  primed();
  takeSnapshot();
  return true;
}

// ------------------------------------------------------------------ run

void Form::run() {
  ProcedureScope scope(procedure_);
  request_ = takeRequest();
  if (request_ == Request::None) request_ = Request::View;
  response_ = Response::Cancelled;
  done_ = false;
  setFormNavigation(0);
  // Set before the first early return, so a refused request or a failed open reports cancelled.
  globalResponse = Response::Cancelled;
  if (refused_.count(request_)) {
    MsgArgs a;
    a.message = requestName(request_);
    errorManager().show(Msg::InvalidRequest, a);
    return;
  }
  if (rm_.open() != Level::Benign) return;
  // Made after the open succeeded, so close() matches it on each way out, early returns and
  // exceptions included.
  struct Closer {
    RelationManager& rm;
    ~Closer() {
      // A form whose thread was ended (its program's frame closed) gives
      // its reserved record up, as Cancel would.
      if (rm.file().primed()) rm.file().cancelPrimed();
      rm.close();
    }
  } closer{rm_};

  if (request_ == Request::Change || request_ == Request::Delete || request_ == Request::View) {
    held_ = file().held();
    // Position 0, or bytes that differ from the buffer, mean that the held record does not
    // describe what the caller handed over.
    if (held_.position == 0 || held_.bytes != file().saveBuffer()) {
      // The caller read the record itself: what the file holds at its
      // position is what a later write must find unchanged.
      std::string shown = file().saveBuffer();
      int64_t pos = file().file().position();
      // Reading again replaces the buffer, so the caller's bytes are put back afterwards. If the
      // read fails, those bytes stand in as the held record.
      held_ = file().reget(pos) == Level::Benign ? file().held() : HeldRecord{pos, shown};
      file().restoreBuffer(shown);
    }
  }
  // No window is open on this path, so removeRecord() skips beforeWrite(), and afterWrite() is not
  // run either.
  if (request_ == Request::Delete && !deleteInWindow_) {
    if (removeRecord(true)) globalResponse = Response::Completed;
    return;
  }
  if (request_ == Request::Insert) {
    preset_ = file().saveBuffer();
    if (!primeRecord()) return;
  } else {
    takeSnapshot();
  }

  // Title, alert key and help context go into a copy, so desc_ stays as described for another run.
  ui::WindowDesc d = desc_;
  d.title = title(request_);
  d.alert(kHistoryKey);
  // A form's help context is its procedure's name unless it names another.
  if (d.helpContext.empty()) d.help(procedure_);
  ui::Window w(d);
  win_ = &w;
  w.open();
  while (auto e = w.accept()) {
    if (e.windowEvent(ui::EventKind::OpenWindow)) {
      // The placement is restored before the first display; the second display shows what opened()
      // changed.
      restorePlacement(w, procedure_);
      w.display();
      opened();
      w.display();
    } else if (takeEvent(e)) {
      // the procedure's own
    } else if (e.windowEvent(ui::EventKind::CloseWindow)) {
      // The close box leaves like Cancel, placement kept included.
      if (cancel()) done_ = true;
      else w.refuseClose();
    } else if (e.accepted(okName_)) {
      if (ok()) done_ = true;
    } else if (e.accepted(cancelName_)) {
      if (cancel()) done_ = true;
    } else if (e.kind == ui::EventKind::Accepted && ui::isNavigation(e.control)) {
      navigate(e.control);
    } else if (e.kind == ui::EventKind::AlertKey && e.key == kHistoryKey) {
      history();
    } else if (e.kind == ui::EventKind::Accepted && e.control > 0 && isFieldControl(w.control(e.control).kind)) {
      if (fieldAccepted(e.control) != Level::Benign) w.focus(e.control);
      w.display();
    } else if (e.kind == ui::EventKind::Selected && e.control > 0) {
      fieldSelected(e.control);
    }
    // Tested after each event, so finish() called from a hook closes the window just as OK does.
    if (done_) {
      keepPlacement(w, procedure_);
      w.close();
    }
  }
  if (!done_ && file().primed()) file().cancelPrimed();  // closed from outside (the program ending)
  // The window is local to this method, and windowOpen() goes by this pointer.
  win_ = nullptr;
  globalResponse = response_;
}

// ------------------------------------------------------------------- OK

bool Form::acceptAll() {
  // Makes checkField() show its messages until the loop is over; during typing it stays quiet.
  acceptingAll_ = true;
  bool good = true;
  std::vector<int> controls;
  win_->desc().forEach([&](const ui::ControlDesc& c) {
    if (c.number > 0 && isFieldControl(c.kind) && !c.hidden) controls.push_back(c.number);
  });
  for (int c : controls) {
    // Asked just before each control's turn, because the rule of an earlier field may have hidden
    // or disabled this one.
    if (!win_->enabled(c) || !win_->visible(c)) continue;
    if (fieldAccepted(c) != Level::Benign) {
      win_->focus(c);
      good = false;
      break;
    }
    // Returns true although fields remain, so ok() must test done_ before it writes.
    if (done_) break;
  }
  acceptingAll_ = false;
  win_->display();
  return good;
}

bool Form::write() {
  int failed = 0;
  if (file().validateRecord(false, &failed) != Level::Benign) {
    if (int c = controlOf(failed)) win_->focus(c);
    return false;
  }
  Level l = request_ == Request::Insert ? file().insert() : file().update(held_);
  if (l != Level::Benign && file().file().errorCode() == err::RecordChanged) {
    // The buffer now holds the other writer's record. Taking it as the new snapshot keeps Cancel
    // from treating it as typed changes.
    takeSnapshot();
    reread();
  }
  win_->display();
  if (l != Level::Benign) return false;
  histories()[procedure_] = file().saveBuffer();
  return true;
}

bool Form::writeFramed() {
  // This path removes the record from its own file alone, so related records needing an action
  // would be left behind.
  if (rm_.hasActions()) throw std::logic_error(procedure_ + ": a transaction form's file deletes its record alone");
  const bool deleting = request_ == Request::Delete;
  if (!deleting) {
    // The checks read other files and may show their messages: before the
    // transaction, not inside it.
    int failed = 0;
    if (file().validateRecord(false, &failed) != Level::Benign) {
      if (int c = controlOf(failed)) win_->focus(c);
      return false;
    }
  }
  std::vector<File*> files{&file().file()};
  // Buffers and marks run parallel to along_: entry i is put back into along_[i] after a failure.
  std::vector<std::string> buffers;
  std::vector<FileManager::Mark> marks;
  for (FileManager* f : along_) {
    files.push_back(&f->file());
    buffers.push_back(f->saveBuffer());
    marks.push_back(f->mark());
  }
  const FileManager::Mark mark = file().mark();
  // Copied because the steps below can replace both the held record and the buffer.
  const HeldRecord held = held_;
  const std::string typed = file().saveBuffer();
  // Must be called while the failed step's error is still the current one, hence before the
  // rollback.
  auto failure = [&](Msg m) {
    MsgArgs a = file().args();
    a.errorText = errorText();
    a.errorCode = errorCode();
    return Refusal{m, a};
  };
  refusal_.reset();
  if (!beginTransaction(files)) {
    errorManager().show(Msg::TransactionError, failure(Msg::TransactionError).args);
    return false;
  }
  // If this returns false without refuseWrite(), everything is rolled back and no message appears.
  bool good = writeAlong();
  bool changedElsewhere = false;
  if (good) {
    Level l = Level::Benign;
    if (!deleting) {
      l = request_ == Request::Insert ? file().tryInsert() : file().tryUpdate(held_);
      if (l != Level::Benign) refusal_ = file().lastRefusal();
    } else if (file().reget(held_.position) != Level::Benign) {
      l = Level::Notify;
      refusal_ = Refusal{Msg::DeleteError, file().args()};
    } else if (file().saveBuffer() != held_.bytes) {
      // Deleting what another station changed since it was shown would
      // undo what the procedure's own writes counted on.
      l = Level::Notify;
      held_ = file().held();
      refusal_ = Refusal{Msg::RecordChanged, file().args()};
      // Sets the error code that the test below reads, so a delete takes the same
      // changed-elsewhere path as an update.
      file().file().fail(err::RecordChanged);
    } else if ((l = file().tryRemove()) != Level::Benign) {
      refusal_ = file().lastRefusal();
    }
    if (l != Level::Benign) {
      good = false;
      changedElsewhere = file().file().errorCode() == err::RecordChanged;
      if (!refusal_) refusal_ = failure(deleting ? Msg::DeleteError : Msg::UpdateError);
    }
  }
  if (good && !commitTransaction()) {
    good = false;
    refusal_ = failure(deleting ? Msg::DeleteError : request_ == Request::Insert ? Msg::InsertError : Msg::UpdateError);
  }
  if (good) {
    if (!deleting) histories()[procedure_] = file().saveBuffer();
    win_->display();
    return true;
  }
  // A failed commit may already have ended the transaction, so this asks first.
  if (inTransaction()) rollbackTransaction();
  for (size_t i = 0; i < along_.size(); ++i) {
    along_[i]->restoreBuffer(buffers[i]);
    along_[i]->rollBackTo(marks[i]);
  }
  if (changedElsewhere) {
    // The record as it is now, as an unframed write shows it.
    file().rollBackTo({held_, mark.primedAt});
    takeSnapshot();
    reread();
  } else {
    file().rollBackTo(mark);
    held_ = held;
    file().restoreBuffer(typed);
  }
  win_->display();
  if (refusal_) errorManager().show(refusal_->msg, refusal_->args);
  return false;
}

bool Form::removeRecord(bool confirm) {
  if (confirm && errorManager().show(Msg::ConfirmDelete) != ui::Yes) return false;
  if (win_ && !beforeWrite()) return false;
  std::string shown = file().saveBuffer();
  // Brings the file back to the shown record, since the delete acts on the current one.
  if (file().reget(held_.position) != Level::Benign) {
    MsgArgs a = file().args();
    errorManager().show(Msg::DeleteError, a);
    return false;
  }
  Level l = rm_.remove();
  if (l != Level::Benign) file().restoreBuffer(shown);
  return l == Level::Benign;
}

// True means close, not saved: a view returns true with a cancelled response.
bool Form::ok() {
  if (request_ == Request::View) {
    response_ = Response::Cancelled;
    return true;
  }
  if (!acceptAll()) return false;
  if (done_) return true;  // a rule ended the form
  if (request_ == Request::Delete) {
    if (framed_) {
      if (confirmDelete_ && errorManager().show(Msg::ConfirmDelete) != ui::Yes) return false;
      if (!beforeWrite() || !writeFramed()) return false;
    } else if (!removeRecord(confirmDelete_)) {
      return false;
    }
    afterWrite();
    response_ = Response::Completed;
    return true;
  }
  // If the hook called finish(), done_ is true and the form closes unwritten, whatever the hook
  // returned. If it merely returned false, the form stays open.
  if (!beforeWrite() || done_) return done_;
  if (!(framed_ ? writeFramed() : write())) return false;
  afterWrite();
  response_ = Response::Completed;
  // Yes primes a new record and returns false to keep the window open. response_ stays completed,
  // so cancelling the second record still reports the first one saved.
  if (request_ == Request::Insert && addAnother_ && errorManager().show(Msg::RecordAdded) == ui::Yes) {
    if (!primeRecord()) return true;
    win_->display();
    return false;
  }
  return true;
}

bool Form::cancel() {
  bool discard = true;
  if (request_ != Request::View && request_ != Request::Delete && changed()) {
    if (cancel_ == CancelQuestion::SaveRecord) {
      ui::Button b = errorManager().show(Msg::SaveRecord);
      if (b == ui::Cancel) return false;
      // A failed save returns false here, so the form stays open with the typed values.
      if (b == ui::Yes) return ok();
    } else if (cancel_ == CancelQuestion::ChangesLost) {
      if (errorManager().show(Msg::ConfirmCancel) != ui::Yes) return false;
    }
  }
  if (discard) {
    if (request_ == Request::Insert) file().cancelPrimed();
    else file().restoreBuffer(snapshot_);  // what was typed into a delete or view form goes too
  }
  // A form that saved records before (add another) has completed.
  return true;
}

void Form::navigate(int nav) {
  namespace n = ui::nav;
  if (nav == n::History) return history();
  if (nav == n::Help) {
    ui::showHelp(ui::StdAction::Help, win_->desc().helpContext);
    return;
  }
  // These two have no effect in a form.
  if (nav == n::Locate || nav == n::Select) return;
  // Save what was typed, then end so the caller moves and goes on.
  // A delete or view form saves nothing on the way: moving on must not
  // delete the record or keep what was typed.
  bool closing;
  if (request_ == Request::View || request_ == Request::Delete) {
    file().restoreBuffer(snapshot_);
    closing = true;
  } else if (!changed()) {
    if (request_ == Request::Insert) file().cancelPrimed();
    closing = true;
  } else {
    // Navigation is recorded only when the save lets the form close; a failing field leaves the
    // user where they were.
    closing = ok();
  }
  if (closing) {
    setFormNavigation(nav);
    done_ = true;
  }
}

void Form::history() {
  int c = win_->focused();
  int no = c ? fieldOf(c) : 0;
  auto it = histories().find(procedure_);
  if (!no || it == histories().end()) return;
  const FieldDesc& f = file().layout().fields[size_t(no - 1)];
  // Copies one field's bytes between two images of the same layout. With offset 30 and size 8,
  // bytes 30 to 37 are replaced and the rest of the record stays as typed.
  std::copy_n(it->second.data() + f.offset, f.size, static_cast<char*>(file().buffer()) + f.offset);
  win_->display(c);
}

}  // namespace rt
