// A form whose record goes with a write to another file, framed in one
// transaction: both are kept, or neither and the form stays open.
#include "demo_files_test.h"

#include "runtime/app/form.h"
#include "runtime/files/errors.h"
#include "runtime/ui/request.h"

namespace {

using demo::ITM;
using demo::NOT;
using rt::Level;
namespace ui = rt::ui;
namespace ctl = rt::ui::ctl;

// Changing a note counts one more on its item.
struct NoteForm : rt::Form {
  NoteForm(demo::Files& f, ui::WindowDesc d) : rt::Form(f.notesRel, "UpdateNotes", std::move(d)), files(f) {
    transaction({&files.items});
  }
  // Finds the item by the note's two key values and raises its quantity, say from 1 to 2. This
  // happens before the note is written, so a refused note has to take the count back.
  bool writeAlong() override {
    ITM.OwnerNo = NOT.OwnerNo;
    ITM.ItemNo = NOT.ItemNo;
    if (files.items.tryFetch("ITM:KeyOwnerItem") != Level::Benign) {
      rt::MsgArgs a;
      a.field = "Item";
      a.message = "Items";
      return refuseWrite(rt::Msg::FieldNotInFile, a);
    }
    // Changes only the buffer; tryUpdate() below writes it, and its refusal is passed on for the
    // form to show later.
    ITM.Qty = rt::Dec(ITM.Qty) + rt::Dec(1);
    if (files.items.tryUpdate() != Level::Benign) return refuseWrite(*files.items.lastRefusal());
    return true;
  }
  void reread() override { ++rereads; }
  demo::Files& files;
  int rereads = 0;
};

struct FormTransaction : demo::AppTest {
  void SetUp() override {
    for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) ASSERT_EQ(f->open(), Level::Benign);
    files.item(1, 1, "hammer", 1);
    files.note(1, 1);
  }
  // The note in the form, changing.
  ui::headless::UserWindow open() {
    // A change expects the record in the buffer already, so the note is fetched before the form
    // starts.
    NOT.OwnerNo = 1;
    NOT.ItemNo = 1;
    EXPECT_EQ(files.notes.fetch("NOT:KeyOwnerItem"), Level::Benign);
    run([this] {
      ui::WindowDesc d("Update Notes");
      d.add(ctl::entry("?NOT:TEXT", "@s30", NOT.Text));
      d.add(ctl::button("?OK", "OK")).add(ctl::button("?CANCEL", "Cancel").cancelButton());
      NoteForm f(files, d);
      rt::globalRequest = rt::Request::Change;
      f.run();
      // The form is local to this call, so its count is copied out before it goes.
      rereads = f.rereads;
    });
    return user.waitForWindow("Update Notes");
  }
  ui::headless::UserWindow change(const char* text) {
    auto w = open();
    w.type("?NOT:TEXT", text);
    w.press("?OK");
    return w;
  }
  // What the files hold: "note text / item quantity".
  std::string stored() {
    // Reads through file objects and record buffers of its own, so looking at the stored data
    // leaves the form's buffers alone. Only the first record of each file is read.
    demo::NoteRec n;
    rt::File nf(demo::noteLayout(), &n, rt::Driver::Native, files.notes.file().name());
    demo::ItemRec i;
    rt::File itf(demo::itemLayout(), &i, rt::Driver::Native, files.items.file().name());
    if (!nf.open(rt::ReadOnlyDenyNone) || !itf.open(rt::ReadOnlyDenyNone)) return "not open";
    std::string s = nf.next() ? n.Text.str() : "no note";
    s += " / ";
    s += itf.next() ? rt::Dec(i.Qty).str() : "no item";
    return s;
  }
  std::string answered(ui::Button b) {
    // The caption is taken before the answer, which ends the message.
    std::string s = user.message().caption;
    user.answer(b);
    return s;
  }
  // Stays at -1 until a form has run to its end, which sets it apart from a form that had no
  // reread.
  int rereads = -1;
};

TEST_F(FormTransaction, TheRecordAndItsCompanionWriteAreKeptTogether) {
  auto w = change("counted");
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(stored(), "counted / 2");
  EXPECT_FALSE(rt::inTransaction());
}

TEST_F(FormTransaction, ARefusedCompanionWriteWritesNothingAndKeepsWhatWasTyped) {
  // Deletes the item so that tryFetch() in writeAlong() fails, then puts a marker in its buffer.
  // The marker must survive, although writeAlong() overwrites the key fields there.
  ITM.OwnerNo = 1;
  ITM.ItemNo = 1;
  ASSERT_EQ(files.items.fetch("ITM:KeyOwnerItem"), Level::Benign);
  ASSERT_TRUE(files.items.file().del());
  ITM.Name = "shown elsewhere";
  auto w = change("lost?");
  EXPECT_EQ(answered(ui::Ok), "Field contents error");  // shown after the rollback
  EXPECT_TRUE(w.isOpen());
  EXPECT_EQ(w.text("?NOT:TEXT"), "lost?");
  EXPECT_EQ(stored(), "note / no item");
  EXPECT_EQ(ITM.Name.str(), "shown elsewhere");  // the companion's buffer as it was
  EXPECT_FALSE(rt::inTransaction());
}

TEST_F(FormTransaction, ARecordChangedElsewhereRollsTheCompanionBackAndShowsTheRecordAsItIs) {
  // The form reads the note before the other station writes it. The first OK raises the quantity
  // to 2, finds "theirs" in place of the held note and rolls back to 1. The second OK compares
  // with the note as reread, so the quantity ends at 2 after one reread.
  auto w = open();
  {  // another station
    demo::NoteRec n;
    rt::File other(demo::noteLayout(), &n, rt::Driver::Native, files.notes.file().name());
    ASSERT_TRUE(other.open(rt::ReadWriteDenyNone));
    ASSERT_TRUE(other.next());
    n.Text = "theirs";
    ASSERT_TRUE(other.put());
  }
  w.type("?NOT:TEXT", "mine");
  w.press("?OK");
  EXPECT_EQ(answered(ui::Ok), "Record Was Not Updated");
  EXPECT_EQ(stored(), "theirs / 1");
  EXPECT_EQ(w.text("?NOT:TEXT"), "theirs");
  w.press("?OK");  // now over what is there
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(stored(), "theirs / 2");
  EXPECT_EQ(rereads, 1);
}

}  // namespace
