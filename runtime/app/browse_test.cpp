// A browse and a form on the demonstration files, driven by the scripted
// user: sort tabs, locators, paging, select mode, insert / change / delete
// through the form, refused writes, numbering within a parent, history,
// navigation from the form, edit in place, query by example, change
// detection between two threads.
#include "demo_files_test.h"

#include "runtime/app/browse.h"
#include "runtime/app/form.h"
#include "runtime/app/qbe.h"
#include "runtime/app/settings.h"
#include "runtime/ui/help.h"
#include "runtime/ui/request.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using demo::ITM;
using demo::OWN;
using demo::REG;
using rt::Level;
using rt::Locator;
namespace ui = rt::ui;
namespace ctl = rt::ui::ctl;
using Kind = rt::Locator::Kind;

// The browse and form procedures are plain functions without arguments, so they reach the test's
// files through this pointer. The fixture sets it and clears it again once the threads have ended.
demo::Files* F = nullptr;

// Read by UpdateOwners() when it makes its form, so a test sets it before the form opens.
bool addAnother = false;
// When set, BrowseOwners() gets a query button for it. The query itself belongs to the test and
// must live as long as the browse.
rt::QueryByExample* ownerQuery = nullptr;

// The entries are bound to the fields of OWN, the buffer the browse loads the highlighted record
// into, so the form needs no argument to know its record. What to do with it comes through
// rt::globalRequest.
void UpdateOwners() {
  ui::WindowDesc d("Update Owners");
  d.add(ctl::prompt("&Name:")).add(ctl::entry("?OWN:NAME", "@s20", OWN.Name));
  d.add(ctl::prompt("&Region:")).add(ctl::entry("?OWN:REGION", "@s2", OWN.Region));
  d.add(ctl::button("?OK", "OK").defaultButton()).add(ctl::button("?CANCEL", "Cancel").cancelButton());
  rt::Form f(F->ownersRel, "UpdateOwners", d);
  f.titles("Adding a Owner Record", "Changing a Owner Record").askAddAnother(addAnother);
  f.run();
}

// One browse with three kinds of locator. The orders name three different entries, so each entry
// stands in its own tab, and "By Name" and "Jump" keep separate texts although they use the same
// key. Four rows a page keep the expected pages short.
void BrowseOwners() {
  rt::Browse b(F->ownersRel, "BrowseOwners", "Browse Owners");
  b.column("No", 24, "@n05", "OWN:No").column("Name", 80, "@s20", "OWN:Name").column("Region", 20, "@s2", "OWN:Region");
  b.sortOrder("By Name", "OWN:KeyName", Locator(Kind::Filter), "?OWN:NAME", "Locator: Name", "@s20")
      .sortOrder("By No", "OWN:KeyNo", Locator(Kind::Entry), "?RECORDLOCATOR")
      .sortOrder("Jump", "OWN:KeyName", Locator(Kind::Incremental, true), "?LOC:JUMP", "Locator:", "@s20")
      .updateForm(UpdateOwners)
      .rows(4);
  if (ownerQuery) b.query(*ownerQuery);
  b.run();
}

// Items of the owner in the OWN buffer, numbered within it; a line form
// with the "Changes will be lost!" question.
void UpdateItems() {
  ui::WindowDesc d("Update Item");
  d.add(ctl::entry("?ITM:NAME", "@s20", ITM.Name)).add(ctl::entry("?ITM:QTY", "@n9.2", ITM.Qty));
  d.add(ctl::button("?OK", "OK")).add(ctl::button("?CANCEL", "Cancel").cancelButton());
  rt::Form f(F->itemsRel, "UpdateItems", d);
  f.titles("Adding a Item", "Changing a Item").cancelQuestion(rt::CancelQuestion::ChangesLost);
  f.run();
}

void BrowseItems() {
  rt::Browse b(F->itemsRel, "BrowseItems", "Items of an Owner");
  b.column("Item", 20, "@n3", "ITM:ItemNo").column("Name", 80, "@s20", "ITM:Name").column("Qty", 40, "@n9.2", "ITM:Qty");
  b.sortOrder("By Item", "ITM:KeyOwnerItem").updateForm(UpdateItems);
  // The limit takes the owner from OWN.No, so a test sets that before starting the browse. It also
  // puts the owner's number into a new item, which is then numbered within that owner.
  b.view().limitEquals("ITM:OwnerNo", F->owners, "OWN:No");
  b.run();
}

// Regions edited in place, no form.
void SelectRegions() {
  rt::Browse b(F->regionsRel, "SelectRegions", "Select a Region");
  b.column("Code", 20, "@s2", "REG:Code").column("Name", 80, "@s20", "REG:Name");
  b.sortOrder("By Code", "REG:KeyCode", Locator(Kind::Incremental, true), "?REG:CODE", "Locator: Code", "@s2")
      .editInPlace({"REG:Code", "REG:Name"});
  b.run();
}

// Runs browses on threads of their own over the demonstration files, while the test plays the user
// from outside and compares what the windows show.
struct BrowseTest : demo::AppTest {
  BrowseTest() { F = &files; }
  ~BrowseTest() override {
    // The threads go first: a procedure still running would use F and the settings cleared below.
    rt::ui::endAllThreads();
    F = nullptr;
    addAnother = false;
    ownerQuery = nullptr;
  }
  void SetUp() override {
    // The test adds records itself, so the files are open before a browse starts. A browse's own
    // open then adds one to the count instead of opening the file.
    for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) ASSERT_EQ(f->open(), Level::Benign);
    // New owners get region FL, and an owner's region must be found in this file, so FL has to
    // exist; GA gives the tests a second valid one.
    files.region("FL");
    files.region("GA");
  }
  ui::ThreadId start(void (*proc)(), rt::Request r = rt::Request::None) {
    return ui::start([proc, r] {
      // The request is set inside the new thread, just before the procedure that takes it. The
      // response is noted when the procedure returns; one that is unwound by endAllThreads() adds
      // none.
      rt::globalRequest = r;
      proc();
      responses.push_back(rt::globalResponse);
    });
  }
  // One column of the list, rows joined with blanks; the highlighted one in [].
  static std::string column(ui::headless::UserWindow& w, size_t col) {
    std::string s;
    const auto& rows = w.rows("?BROWSE:1");
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string c = rows[i].cells.at(col);
      // The list's value is the highlighted row counted from 1, hence i + 1.
      if (int64_t(i + 1) == w.value("?BROWSE:1")) c = "[" + c + "]";
      s += (s.empty() ? "" : " ") + c;
    }
    return s;
  }
  std::string answered(ui::Button b) {
    // The message is read before it is answered, since the answer takes it off the screen.
    const auto& m = user.message();
    std::string s = m.caption + " / " + m.text;
    user.answer(b);
    return s;
  }
  void typeKeys(ui::headless::UserWindow& w, std::string_view keys) {
    for (char c : keys) {
      // Gives keys the codes a keyboard would: 's' is sent as plain 'S', 'S' as 'S' with Shift,
      // and '\b' as Backspace. The browse's locatorKey() does the reverse.
      int code = c == '\b' ? ui::key::Backspace
                 : std::isupper(static_cast<unsigned char>(c)) ? (c | ui::key::Shift)
                 : std::toupper(static_cast<unsigned char>(c));
      w.key(code, "?BROWSE:1");
    }
  }
  // Shared by the tests in this process, so one that compares the whole list clears it first.
  static inline std::vector<rt::Response> responses;
};

TEST_F(BrowseTest, SortTabsAndEachLocator) {
  // Owner numbers follow this order: Smith is 1, Adams 2, Smyth 3, Jones 4, Baker 5, Smart 6,
  // Johns 7 and Young 8.
  const char* names[] = {"Smith", "Adams", "Smyth", "Jones", "Baker", "Smart", "Johns", "Young"};
  for (int i = 0; i < 8; ++i) files.owner(i + 1, names[i]);
  start(BrowseOwners);
  auto w = user.waitForWindow("Browse Owners");
  EXPECT_EQ(column(w, 1), "[Adams] Baker Johns Jones");  // the first tab's order, one page
  EXPECT_EQ(w.rows("?BROWSE:1").size(), 4u);

  // The filter locator narrows the list to names beginning with the text.
  typeKeys(w, "Sm");
  EXPECT_EQ(column(w, 1), "[Smart] Smith Smyth");
  EXPECT_EQ(w.text("?OWN:NAME"), "Sm");
  // Two Backspaces empty the text. An empty text removes the filter, and the list starts again
  // from the top.
  typeKeys(w, "\b\b");
  EXPECT_EQ(column(w, 1), "[Adams] Baker Johns Jones");
  w.type("?OWN:NAME", "jo");  // the key ignores case, so does its filter
  EXPECT_EQ(column(w, 1), "[Johns] Jones");

  // The number tab lists by number; its entry locator moves to the first
  // number at or after the one typed. The highlighted record stays.
  w.selectTab("?CURRENTTAB", 2);
  // One record follows number 7, so the page is filled from before it, and the highlight is on the
  // third row instead of the first.
  EXPECT_EQ(column(w, 0), "00005 00006 [00007] 00008");  // Johns is number 7
  w.type("?RECORDLOCATOR", "6");
  EXPECT_EQ(column(w, 0), "00005 [00006] 00007 00008");

  // Incremental with capitals: moves, shows the text in capitals, narrows nothing.
  w.selectTab("?CURRENTTAB", 3);
  // In name order Smart, Smith, Smyth and Young are the last four, just one page.
  EXPECT_EQ(column(w, 1), "[Smart] Smith Smyth Young");  // Smart was number 6
  w.type("?LOC:JUMP", "j");
  EXPECT_EQ(column(w, 1), "[Johns] Jones Smart Smith");
  // The Backspace takes away the "j" typed in the entry, so entry and list keys work on one text,
  // which then reads "SM".
  typeKeys(w, "\bsm");
  EXPECT_EQ(w.text("?LOC:JUMP"), "SM");
  EXPECT_EQ(column(w, 1), "[Smart] Smith Smyth Young");
  // Backspace leaves "S" and the new key makes "SY". No name begins with that, and the first one
  // after it is Young.
  typeKeys(w, "\by");
  EXPECT_EQ(column(w, 1), "Smart Smith Smyth [Young]");

  // Back on the first tab its own locator text still filters; the
  // highlighted record is not among what it lets through, so from the top.
  w.selectTab("?CURRENTTAB", 1);
  EXPECT_EQ(column(w, 1), "[Johns] Jones");
  w.close();
  user.waitForClose("Browse Owners");
}

TEST_F(BrowseTest, PagingAndTheFramesNavigationButtons) {
  // The numbers in the names have two digits, so that name order and number order agree: "Owner
  // 02" comes before "Owner 10".
  for (int i = 1; i <= 20; ++i) files.owner(i, ("Owner " + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str());
  ui::ThreadId t = start(BrowseOwners);
  auto w = user.waitForWindow("Browse Owners");
  w.selectTab("?CURRENTTAB", 2);
  EXPECT_EQ(column(w, 0), "[00001] 00002 00003 00004");
  // The steps run on one window, each from where the one before left it. Paging keeps the
  // highlighted row's place on the page: from 00005 on the fourth row, page down goes to 00009 on
  // the fourth row. Half way along 20 records is 00011.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expect;
  } steps[] = {
      {"scroll past the last row", [&] { w.chooseRow("?BROWSE:1", 4); w.scroll("?BROWSE:1", ui::EventKind::ScrollDown); },
       "00002 00003 00004 [00005]"},
      {"page down", [&] { w.scroll("?BROWSE:1", ui::EventKind::PageDown); }, "00006 00007 00008 [00009]"},
      {"last", [&] { ui::post(t, ui::Event::acceptedFor(ui::nav::Bottom)); }, "00017 00018 00019 [00020]"},
      {"prior", [&] { ui::post(t, ui::Event::acceptedFor(ui::nav::Up)); }, "00017 00018 [00019] 00020"},
      {"prior page", [&] { ui::post(t, ui::Event::acceptedFor(ui::nav::PageUp)); }, "00013 00014 [00015] 00016"},
      {"first", [&] { ui::post(t, ui::Event::acceptedFor(ui::nav::Top)); }, "[00001] 00002 00003 00004"},
      {"next", [&] { ui::post(t, ui::Event::acceptedFor(ui::nav::Down)); }, "00001 [00002] 00003 00004"},
      {"next page", [&] { ui::post(t, ui::Event::acceptedFor(ui::nav::PageDown)); }, "00005 [00006] 00007 00008"},
      {"thumb dragged half way", [&] { w.scroll("?BROWSE:1", ui::EventKind::ScrollDrag, ui::kThumbRange / 2); },
       "[00011] 00012 00013 00014"},
      {"thumb at the bottom", [&] { w.scroll("?BROWSE:1", ui::EventKind::ScrollBottom); }, "00017 00018 00019 [00020]"},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // Some steps post events to the browse's thread, so the test waits until they are dealt with
    // before it reads the rows.
    user.settle();
    EXPECT_EQ(column(w, 0), s.expect);
  }
  w.close();
}

TEST_F(BrowseTest, TheScrollBarShowsWhereThePageLiesInALargeFile) {
  // Numbers 1..N, and names in the same order spread over the alphabet.
  constexpr int kOwners = 60000;
  auto nameOf = [](int i) {
    std::string n;
    // Scales i to a four-digit number in base 26 and writes its digits as letters: 30000 gives
    // 228484, with digits 12, 25, 25 and 22, which is "Mzzw". Neighbours lie more than 7 apart, so
    // the names differ and keep the numbers' order. long long is needed, as the product passes 27
    // thousand million.
    for (long long v = (long long)i * 26 * 26 * 26 * 26 / (kOwners + 1), d = 26 * 26 * 26; d; v %= d, d /= 26)
      n += char((n.empty() ? 'A' : 'a') + v / d);
    return n;
  };
  // One transaction around all the inserts; otherwise SQLite would commit 60000 times.
  ASSERT_TRUE(rt::beginTransaction({&files.owners.file()}));
  for (int i = 1; i <= kOwners; ++i) files.owner(i, nameOf(i).c_str());
  ASSERT_TRUE(rt::commitTransaction());
  start(BrowseOwners);
  auto w = user.waitForWindow("Browse Owners");
  // The number in the first column of the page's top row, such as 5 from "00005". Numbers start at
  // 1 without gaps, so it also tells how far down the file the page begins.
  auto topNo = [&] { return std::stoi(w.rows("?BROWSE:1").at(0).cells.at(0)); };
  // Compares the thumb with a fraction of the file, scaled to the bar's range, within the given
  // slack.
  auto thumbIsNear = [&](double fraction, int64_t slack) {
    return std::abs(w.thumb("?BROWSE:1") - std::llround(fraction * ui::kThumbRange)) <= slack;
  };
  w.selectTab("?CURRENTTAB", 2);  // by number
  EXPECT_EQ(w.thumb("?BROWSE:1"), 0);
  struct Step {
    const char* what;
    std::function<void()> act;
    // A fraction of the file, from 0 to 1. After the first page down, four of the 60000 records
    // lie above the top row.
    double top;  // where the page's top row lies
  } steps[] = {
      {"next page", [&] { w.scroll("?BROWSE:1", ui::EventKind::PageDown); }, 4.0 / kOwners},
      {"thumb dropped at a third", [&] { w.scroll("?BROWSE:1", ui::EventKind::ScrollDrag, ui::kThumbRange / 3); }, 1 / 3.0},
      {"a page on from there", [&] { w.scroll("?BROWSE:1", ui::EventKind::PageDown); }, 1 / 3.0},
      {"thumb dropped near the end", [&] { w.scroll("?BROWSE:1", ui::EventKind::ScrollDrag, 990); }, 0.99},
      {"by name: the same record, the same place", [&] { w.selectTab("?CURRENTTAB", 3); }, 0.99},
      {"by name: thumb dropped at a quarter", [&] { w.scroll("?BROWSE:1", ui::EventKind::ScrollDrag, ui::kThumbRange / 4); }, 0.25},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    user.settle();
    // Names and numbers run in the same order, so the check holds on both tabs. The page may be
    // off by 1 in 100, which is 600 records, as a dropped thumb is allowed to be near its place
    // and not exact.
    EXPECT_NEAR(topNo(), s.top * kOwners, kOwners / 100.0);
    EXPECT_TRUE(thumbIsNear(s.top, 10)) << w.thumb("?BROWSE:1");
  }
  // Only the ends of the bar mean the ends of the file.
  w.scroll("?BROWSE:1", ui::EventKind::ScrollBottom);
  EXPECT_EQ(w.thumb("?BROWSE:1"), ui::kThumbRange);
  w.scroll("?BROWSE:1", ui::EventKind::PageUp);
  // One page up is just four rows of 60000, yet the thumb must leave the bottom by a step, because
  // the bottom stands for the very end.
  EXPECT_EQ(w.thumb("?BROWSE:1"), ui::kThumbRange - 1);
  w.scroll("?BROWSE:1", ui::EventKind::ScrollTop);
  EXPECT_EQ(w.thumb("?BROWSE:1"), 0);
  w.close();
}

TEST_F(BrowseTest, SelectModeAnswersCompletedOrCancelled) {
  for (int i = 1; i <= 3; ++i) files.owner(i, ("N" + std::to_string(i)).c_str());
  // The next check compares the whole list, which other tests may have added to.
  responses.clear();
  start(BrowseOwners, rt::Request::Select);
  auto w = user.waitForWindow("Browse Owners");
  EXPECT_TRUE(w.visible("?SELECT:2"));
  w.doubleClick("?BROWSE:1", 2);
  // The browse fills OWN on its own thread, so the test waits for the window to go before reading
  // the name.
  user.waitForClose("Browse Owners");
  EXPECT_EQ(responses, std::vector<rt::Response>{rt::Response::Completed});
  EXPECT_EQ(OWN.Name.str(), "N2");

  start(BrowseOwners, rt::Request::Select);
  w = user.waitForWindow("Browse Owners");
  w.chooseRow("?BROWSE:1", 3);
  w.press("?SELECT:2");
  user.waitForClose("Browse Owners");
  EXPECT_EQ(OWN.Name.str(), "N3");

  start(BrowseOwners, rt::Request::Select);
  // Closing without a choice is the third way out, and the highlighted first record must not count
  // as chosen.
  user.waitForWindow("Browse Owners").close();
  user.waitForClose("Browse Owners");
  EXPECT_EQ(responses.back(), rt::Response::Cancelled);

  // Plain: no Select; view: no update buttons either.
  start(BrowseOwners);
  w = user.waitForWindow("Browse Owners");
  EXPECT_FALSE(w.visible("?SELECT:2"));
  EXPECT_TRUE(w.visible("?INSERT:3"));
  w.close();
  start(BrowseOwners, rt::Request::View);
  w = user.waitForWindow("Browse Owners");
  for (auto* b : {"?SELECT:2", "?INSERT:3", "?CHANGE:3", "?DELETE:3"}) EXPECT_FALSE(w.visible(b)) << b;
  w.close();
}

TEST_F(BrowseTest, EndingTheThreadReleasesTheBrowsesFiles) {
  // SetUp() holds the file open as well, so the test compares with the count it finds and not with
  // zero.
  const int before = files.owners.openCount();
  start(BrowseOwners);
  user.waitForWindow("Browse Owners");
  EXPECT_EQ(files.owners.openCount(), before + 1);
  // The frame closing ends every thread while its window is still open.
  ui::endAllThreads();
  // run() did not reach its end; the files are closed by the destructor of its local Release while
  // the thread unwinds.
  EXPECT_EQ(files.owners.openCount(), before);
}

TEST_F(BrowseTest, TheFramesHelpButtonOpensTheWindowsHelpContext) {
  ui::clearHelpRequests();
  start(BrowseOwners, rt::Request::Select);
  auto w = user.waitForWindow("Browse Owners");
  // The frame's buttons arrive as an accepted event posted to the window's thread, with a number
  // instead of a control of that window.
  ui::post(w.info().thread, ui::Event::acceptedFor(ui::nav::Help));
  user.settle();
  start(UpdateOwners, rt::Request::Insert);
  auto f = user.waitForWindow("Adding a Owner Record");
  ui::post(f.info().thread, ui::Event::acceptedFor(ui::nav::Help));
  user.settle();
  // Neither window names a help context of its own here, so the name of its procedure is used.
  EXPECT_EQ(ui::helpRequests(), (std::vector<std::string>{"Help BrowseOwners", "Help UpdateOwners"}));
  f.press("?CANCEL");
  w.close();
}

TEST_F(BrowseTest, InsertChangeAndDeleteThroughTheForm) {
  files.owner(1, "Baker");
  files.owner(2, "Young");
  start(BrowseOwners);
  auto b = user.waitForWindow("Browse Owners");

  // Insert: primed with the next number and the default region.
  b.press("?INSERT:3");
  auto f = user.waitForWindow("Adding a Owner Record");
  EXPECT_EQ(f.text("?OWN:REGION"), "FL");
  EXPECT_EQ(files.count(files.owners), 3);  // the number is taken at once
  f.type("?OWN:NAME", "Miller");
  f.press("?OK");
  user.waitForClose("Adding a Owner Record");
  EXPECT_EQ(column(b, 1), "Baker [Miller] Young");
  // The new owner is number 3, after 1 and 2, though it stands second by name.
  EXPECT_EQ(column(b, 0), "00001 [00003] 00002");

  // Change, then Cancel with changes: Save Record? No discards, Cancel stays.
  b.chooseRow("?BROWSE:1", 1);
  b.press("?CHANGE:3");
  f = user.waitForWindow("Changing a Owner Record");
  EXPECT_EQ(f.text("?OWN:NAME"), "Baker");
  f.type("?OWN:NAME", "Barker");
  f.press("?CANCEL");
  // Cancel in the question means going on with the form, so the window must still be there and be
  // cancelled a second time.
  EXPECT_EQ(answered(ui::Cancel), "Save Record / Do you want to save the changes to this record?");
  EXPECT_TRUE(user.isOpen("Changing a Owner Record"));
  f.press("?CANCEL");
  EXPECT_EQ(answered(ui::No).substr(0, 11), "Save Record");
  user.waitForClose("Changing a Owner Record");
  // The buffer held "Barker" while the form was open; the list must show the name as it is on
  // file.
  EXPECT_EQ(column(b, 1), "[Baker] Miller Young");

  b.press("?CHANGE:3");
  f = user.waitForWindow("Changing a Owner Record");
  f.type("?OWN:NAME", "Zimmer");
  f.press("?OK");
  user.waitForClose("Changing a Owner Record");
  EXPECT_EQ(column(b, 1), "Miller Young [Zimmer]");  // re-read in order, still highlighted

  // Delete: confirmed, no window.
  b.press("?DELETE:3");
  EXPECT_EQ(answered(ui::No), "Confirm Delete / Are you sure you want to delete the highlighted record?");
  // Answering No must leave the file as it was.
  EXPECT_EQ(files.count(files.owners), 3);
  b.press("?DELETE:3");
  answered(ui::Yes);
  user.settle();
  // Zimmer was on the last row; with it gone, the highlight falls on the row that is last now.
  EXPECT_EQ(column(b, 1), "Miller [Young]");
  EXPECT_EQ(files.count(files.owners), 2);

  // Cancelling an insert gives its reserved record back.
  b.press("?INSERT:3");
  f = user.waitForWindow("Adding a Owner Record");
  EXPECT_EQ(files.count(files.owners), 3);
  f.press("?CANCEL");
  user.waitForClose("Adding a Owner Record");
  EXPECT_EQ(files.count(files.owners), 2);
  b.close();
}

TEST_F(BrowseTest, RefusedWritesKeepTheFormOpen) {
  files.owner(1, "Baker");
  // BrowseItems() limits its list to the owner in OWN.No.
  OWN.No = 1;
  start(BrowseItems);
  auto b = user.waitForWindow("Items of an Owner");
  b.press("?INSERT:3");
  auto f = user.waitForWindow("Adding a Item");
  f.type("?ITM:NAME", "bolt");
  f.type("?ITM:QTY", "0");
  f.press("?OK");
  EXPECT_EQ(answered(ui::Ok), "Range Error / The value of Quantity must be in range 1 .. 99999.");
  // After the refusal the user is taken back to the entry at fault, so the next typing corrects
  // it.
  EXPECT_EQ(f.focus(), f.info().desc.find("?ITM:QTY")->number);
  f.type("?ITM:QTY", "4");
  f.press("?OK");
  user.waitForClose("Adding a Item");

  b.press("?INSERT:3");
  f = user.waitForWindow("Adding a Item");
  // The same name for the same owner breaks the unique key ITM:KeyName. This shows up at the
  // write, not when the field is accepted.
  f.type("?ITM:NAME", "bolt");
  f.type("?ITM:QTY", "1");
  f.press("?OK");
  EXPECT_EQ(answered(ui::Ok), "Duplicate Key Error / Adding this record creates a duplicate entry for the key: ITM:KeyName");
  EXPECT_TRUE(user.isOpen("Adding a Item"));
  f.press("?CANCEL");
  EXPECT_EQ(answered(ui::Yes), "Changes will be lost! / Are you sure you want to cancel?");
  user.waitForClose("Adding a Item");
  // The first item remains. The record reserved for the second is given back, although its form
  // was refused before it was cancelled.
  EXPECT_EQ(files.count(files.items), 1);
  b.close();

  // A lookup check: the region must exist.
  start(BrowseOwners);
  b = user.waitForWindow("Browse Owners");
  b.press("?CHANGE:3");
  f = user.waitForWindow("Changing a Owner Record");
  // XX is not among the regions made by SetUp(), which are FL and GA.
  f.type("?OWN:REGION", "XX");
  f.press("?OK");
  EXPECT_EQ(answered(ui::Ok), "Field contents error / The value of Owner's Region must be found in the Regions file.");
  EXPECT_EQ(f.focus(), f.info().desc.find("?OWN:REGION")->number);
  f.type("?OWN:REGION", "GA");
  f.press("?OK");
  user.waitForClose("Changing a Owner Record");
  EXPECT_EQ(column(b, 2), "[GA]");
  b.close();
}

TEST_F(BrowseTest, ItemsAreNumberedWithinTheBrowsedOwner) {
  files.owner(1, "One");
  files.owner(2, "Two");
  // Adds one item through the form, waiting for the form to close so that the next insert finds
  // the browse ready.
  auto addItem = [&](const char* name) {
    auto b = user.waitForWindow("Items of an Owner");
    b.press("?INSERT:3");
    auto f = user.waitForWindow("Adding a Item");
    f.type("?ITM:NAME", name);
    f.type("?ITM:QTY", "1");
    f.press("?OK");
    user.waitForClose("Adding a Item");
  };
  // Owner 2 starts again at 1 while owner 1's items 1 to 3 are still on file, which shows that the
  // numbering stays within the parent.
  for (int owner : {1, 2}) {
    OWN.No = owner;
    start(BrowseItems);
    for (int i = 1; i <= 3; ++i) addItem((std::to_string(owner) + "-" + std::to_string(i)).c_str());
    auto b = user.waitForWindow("Items of an Owner");
    EXPECT_EQ(column(b, 0), "  1   2 [  3]");
    if (owner == 2) {
      // The last one deleted, its number is given out again.
      b.press("?DELETE:3");
      answered(ui::Yes);
      user.settle();
      EXPECT_EQ(column(b, 0), "  1 [  2]");
      addItem("2-again");
      EXPECT_EQ(column(b, 0), "  1   2 [  3]");
      EXPECT_EQ(column(b, 1), "2-1 2-2 [2-again]");
    }
    b.close();
    // The next round waits for a window with the same title, so this one must be gone first.
    user.waitForClose("Items of an Owner");
  }
}

TEST_F(BrowseTest, HistoryAndAddAnother) {
  // Has to be set before the insert, as the form reads it when it is made.
  addAnother = true;
  start(BrowseOwners);
  auto b = user.waitForWindow("Browse Owners");
  b.press("?INSERT:3");
  auto f = user.waitForWindow("Adding a Owner Record");
  f.type("?OWN:NAME", "Alpha");
  f.type("?OWN:REGION", "GA");
  f.press("?OK");
  EXPECT_EQ(answered(ui::Yes),
            "Record Added / This record has been added to the file. Do you want to add another record?");
  f = user.waitForWindow("Adding a Owner Record");
  // The second record starts with an empty name, so what comes back below is the form's memory of
  // the first and not leftover buffer contents.
  EXPECT_EQ(f.text("?OWN:NAME"), "");
  // Previous value: from the toolbar's button, and from Ctrl+'.
  f.focusOn("?OWN:NAME");
  ui::post(f.info().thread, ui::Event::acceptedFor(ui::nav::History));
  user.settle();
  EXPECT_EQ(f.text("?OWN:NAME"), "Alpha");
  f.focusOn("?OWN:REGION");
  f.key(ui::key::Ctrl | '\'');
  EXPECT_EQ(f.text("?OWN:REGION"), "GA");
  f.type("?OWN:NAME", "Beta");
  f.press("?OK");
  answered(ui::No);
  user.waitForClose("Adding a Owner Record");
  EXPECT_EQ(column(b, 1), "Alpha [Beta]");
  // The second record is numbered afresh, though its form followed the first without a return to
  // the browse.
  EXPECT_EQ(column(b, 0), "00001 [00002]");
  b.close();
}

TEST_F(BrowseTest, NavigationFromTheFormMovesTheBrowseAndGoesOn) {
  for (int i = 1; i <= 3; ++i) files.owner(i, ("N" + std::to_string(i)).c_str());
  start(BrowseOwners);
  auto b = user.waitForWindow("Browse Owners");
  b.press("?CHANGE:3");
  auto f = user.waitForWindow("Changing a Owner Record");
  EXPECT_EQ(f.text("?OWN:NAME"), "N1");
  f.type("?OWN:NAME", "N1x");
  ui::post(f.info().thread, ui::Event::acceptedFor(ui::nav::Down));  // saves, then the next record
  user.settle();
  // The form is waited for again, since the browse calls it once more for the next record.
  f = user.waitForWindow("Changing a Owner Record");
  EXPECT_EQ(f.text("?OWN:NAME"), "N2");
  f.press("?CANCEL");
  user.waitForClose("Changing a Owner Record");
  // The first change was saved on moving on; cancelling the second form does not undo it, and the
  // highlight stays on the record reached.
  EXPECT_EQ(column(b, 1), "N1x [N2] N3");
  b.close();
}

TEST_F(BrowseTest, RowsEditedInPlace) {
  start(SelectRegions);
  auto b = user.waitForWindow("Select a Region");
  EXPECT_EQ(column(b, 0), "[FL] GA");
  b.press("?INSERT:3");
  EXPECT_TRUE(b.visible("?EIP:1"));
  b.type("?EIP:1", "AL");
  // Accepting one cell hides it and shows the next, so the first is out of sight while the name is
  // typed.
  EXPECT_FALSE(b.visible("?EIP:1"));
  b.type("?EIP:2", "Alabama");
  EXPECT_EQ(column(b, 0), "[AL] FL GA");
  // FL and GA were made without names, so two empty cells follow, joined by blanks.
  EXPECT_EQ(column(b, 1), "[Alabama]  ");

  // A duplicate code is refused and the row is edited again.
  b.chooseRow("?BROWSE:1", 2);
  b.press("?CHANGE:3");
  EXPECT_EQ(b.text("?EIP:1"), "FL");
  b.type("?EIP:1", "AL");
  b.type("?EIP:2", "Florida");
  // The refusal comes after the last cell, since the record is written as a whole.
  EXPECT_EQ(answered(ui::Ok), "Duplicate Key Error / Adding this record creates a duplicate entry for the key: REG:KeyCode");
  EXPECT_TRUE(b.visible("?EIP:1"));
  b.key(ui::key::Esc, "?EIP:1");  // gives up the edit
  EXPECT_EQ(column(b, 0), "AL [FL] GA");
  // The typed "Florida" is gone as well: giving up restores the whole record, not just the refused
  // code.
  EXPECT_EQ(column(b, 1), "Alabama [] ");

  b.press("?DELETE:3");
  EXPECT_EQ(answered(ui::Yes).substr(0, 14), "Confirm Delete");
  user.settle();
  EXPECT_EQ(column(b, 0), "AL [GA]");
  b.close();
}

TEST_F(BrowseTest, QueryByExampleFilters) {
  // Odd numbers make Miller 1, 3 and 5, even ones Baker 2, 4 and 6.
  for (int i = 1; i <= 6; ++i) files.owner(i, (std::string(i % 2 ? "Mill" : "Bak") + "er " + std::to_string(i)).c_str());
  rt::QueryByExample q;
  // The query runs on the name in capitals, so "mill" finds "Miller"; the condition checked below
  // holds 'MILL'.
  q.field("Owner Name", "@s20", "UPPER(OWN:Name)");
  ownerQuery = &q;
  start(BrowseOwners);
  auto b = user.waitForWindow("Browse Owners");
  b.press("?QUERY");
  auto qw = user.waitForWindow("Query by Example");
  qw.type("?QBE:1", "mill");
  qw.press("?OK");
  user.waitForClose("Query by Example");
  EXPECT_EQ(q.filter(), "(SUB(UPPER(OWN:Name),1,4) = 'MILL')");
  EXPECT_EQ(column(b, 1), "[Miller 1] Miller 3 Miller 5");

  b.press("?QUERY");
  qw = user.waitForWindow("Query by Example");
  // The query object keeps what was typed between two calls of its window.
  EXPECT_EQ(qw.text("?QBE:1"), "mill");
  // The tilde asks for names that contain the text anywhere; "ER 4" is found in "Baker 4" alone.
  qw.type("?QBE:1", "~ER 4");
  qw.press("?OK");
  user.waitForClose("Query by Example");
  EXPECT_EQ(column(b, 1), "[Baker 4]");

  b.press("?QUERY");
  qw = user.waitForWindow("Query by Example");
  qw.press("?CLEAR");
  qw.press("?OK");
  user.waitForClose("Query by Example");
  // Without a condition all six owners are back, of which one page shows four.
  EXPECT_EQ(b.rows("?BROWSE:1").size(), 4u);
  b.close();

  // Conditions built without a window. Plain text means "begins with", so "ab" compares the first
  // 2 characters; an operator compares the whole value; a quote inside text is doubled; numeric
  // values get no quotes.
  struct Case {
    const char* typed;
    bool numeric;
    const char* condition;
  } cases[] = {
      {"", false, ""},
      {"ab", false, "SUB(X,1,2) = 'ab'"},
      {">= m", false, "X >= 'm'"},
      {"<>O'Neil", false, "X <> 'O''Neil'"},
      {"12", true, "X = 12"},
      {"< 7.5", true, "X < 7.5"},
  };
  for (auto& c : cases) EXPECT_EQ(rt::QueryByExample::condition("X", c.typed, c.numeric), c.condition) << c.typed;
}

// Two browses on two threads change the same record: the second write is
// refused and its form shows the record as the first left it.
TEST_F(BrowseTest, ChangeDetectionBetweenTwoThreads) {
  files.owner(1, "Original");
  start(BrowseOwners);
  auto b1 = user.waitForWindow("Browse Owners");
  b1.press("?CHANGE:3");
  auto f1 = user.waitForWindow("Changing a Owner Record");
  start(BrowseOwners);
  // Both browses have the same title, so the test counts windows to know that the second has
  // opened: first browse, its form, second browse.
  user.waitUntil([&] { return ui.windows().size() == 3; }, "the second browse");
  auto b2 = user.waitForWindow("Browse Owners");
  // Makes sure that the handles belong to different windows; otherwise the test would type into
  // one form twice.
  ASSERT_NE(b2.id(), b1.id());
  b2.press("?CHANGE:3");
  user.waitUntil([&] { return ui.windows().size() == 4; }, "the second form");
  auto f2 = user.waitForWindow("Changing a Owner Record");
  ASSERT_NE(f2.id(), f1.id());

  // The form opened last saves first, so the first form now holds an outdated copy of the record.
  f2.type("?OWN:NAME", "Second");
  f2.press("?OK");
  user.waitUntil([&] { return ui.windows().size() == 3; }, "the second form closed");
  f1.type("?OWN:NAME", "First");
  f1.press("?OK");
  EXPECT_EQ(answered(ui::Ok), "Record Was Not Updated / This record was changed by another station.");
  EXPECT_EQ(f1.text("?OWN:NAME"), "Second");  // read again
  // The refusal has read the record again, so this second try starts from the current one and goes
  // through.
  f1.type("?OWN:NAME", "First after all");
  f1.press("?OK");
  user.waitUntil([&] { return ui.windows().size() == 2; }, "the first form closed");
  OWN.No = 1;
  // Read from the file through the test's own buffer, to see what was stored and not what a window
  // shows.
  ASSERT_EQ(files.owners.tryFetch("OWN:KeyNo"), Level::Benign);
  EXPECT_EQ(OWN.Name.str(), "First after all");
}

TEST_F(BrowseTest, DeletingThroughTheBrowseAppliesTheRelations) {
  files.owner(1, "Kept");
  files.item(1, 1);
  // A note hangs on the item, and the relation between them forbids deleting an item that has one.
  files.note(1, 1);
  OWN.No = 1;
  start(BrowseItems);
  auto b = user.waitForWindow("Items of an Owner");
  b.press("?DELETE:3");
  answered(ui::Yes);
  EXPECT_EQ(answered(ui::Ok).substr(0, 34), "Referential Integrity Delete Error");
  user.settle();
  // The delete was confirmed but refused, so the item must still be listed.
  EXPECT_EQ(b.rows("?BROWSE:1").size(), 1u);
  b.close();
}

}  // namespace

namespace {

// A form with a rule of its own: the region is looked up (quietly) when it
// is accepted, and again at OK.
struct OwnerFormWithRules : rt::Form {
  using rt::Form::Form;
  // Records the controls in the order fieldAccepted() is called for them, with " again" for the
  // calls made while OK goes through all the fields.
  std::vector<std::string> log;
  Level fieldAccepted(int c) override {
    std::string name = win().control(c).name;
    log.push_back(name + (acceptingAll() ? " again" : ""));
    // Returning the result of the quiet check refuses the region without a message; other fields
    // pass.
    return ui::sameName(name, "?OWN:REGION") ? checkQuiet(c) : Level::Benign;
  }
};

// Runs one form directly, without a browse, and hands back its log and response.
struct FormTest : BrowseTest {
  std::vector<std::string> log;
  rt::Response response = rt::Response::None;
  void runForm(rt::Request r, bool inWindow = false) {
    run([this, r, inWindow] {
      ui::WindowDesc d("Update Owners");
      d.add(ctl::entry("?OWN:NAME", "@s20", OWN.Name)).add(ctl::entry("?OWN:REGION", "@s2", OWN.Region));
      d.add(ctl::button("?OK", "OK")).add(ctl::button("?CANCEL", "Cancel").cancelButton());
      OwnerFormWithRules f(files.ownersRel, "UpdateOwners", d);
      f.titles("Adding a Owner Record", "Changing a Owner Record").deleteInWindow(inWindow);
      rt::globalRequest = r;
      f.run();
      // The form lives inside the thread's function, so its log and the response are copied out
      // before it goes. They can be read once the window has closed.
      log = f.log;
      response = rt::globalResponse;
    });
  }
};

TEST_F(FormTest, FieldRulesRunWhenAcceptedAndAgainAtOk) {
  runForm(rt::Request::Insert);
  auto f = user.waitForWindow("Adding a Owner Record");
  f.type("?OWN:NAME", "Rule");
  f.type("?OWN:REGION", "XX");
  EXPECT_EQ(f.focus(), f.info().desc.find("?OWN:REGION")->number);  // quiet: no message
  f.press("?OK");
  EXPECT_TRUE(ui.dialogs().empty());
  EXPECT_TRUE(user.isOpen("Adding a Owner Record"));
  f.type("?OWN:REGION", "GA");
  f.press("?OK");
  user.waitForClose("Adding a Owner Record");
  // The trace: both fields as they are typed, both again at the first OK, where XX is refused, the
  // region typed anew, then both again at the second OK, which saves.
  EXPECT_EQ(log, (std::vector<std::string>{"?OWN:NAME", "?OWN:REGION", "?OWN:NAME again", "?OWN:REGION again",
                                           "?OWN:REGION", "?OWN:NAME again", "?OWN:REGION again"}));
  EXPECT_EQ(response, rt::Response::Completed);
  EXPECT_EQ(files.count(files.owners), 1);
}

TEST_F(FormTest, TitlesByRequestViewAndDeleteInTheWindow) {
  files.owner(1, "Shown");
  OWN.No = 1;
  ASSERT_EQ(files.owners.fetch("OWN:KeyNo"), Level::Benign);
  runForm(rt::Request::View);
  auto f = user.waitForWindow("View Record");
  f.type("?OWN:NAME", "Not saved");
  f.press("?OK");
  user.waitForClose("View Record");
  // A view form closes on OK but saves nothing, so the response is not a completed one.
  EXPECT_EQ(response, rt::Response::Cancelled);
  // The typed text may still be in the buffer, so the record is fetched again before the name is
  // compared.
  ASSERT_EQ(files.owners.fetch("OWN:KeyNo"), Level::Benign);
  EXPECT_EQ(OWN.Name.str(), "Shown");

  // Typing into a delete form and leaving it, by Cancel or by moving on with
  // the toolbar, deletes nothing and keeps nothing of what was typed.
  for (bool byToolbar : {false, true}) {
    runForm(rt::Request::Delete, true);
    f = user.waitForWindow("Update Owners");
    f.type("?OWN:NAME", "Typed");
    if (byToolbar) ui::post(f.info().thread, ui::Event::acceptedFor(ui::nav::Down));
    else f.press("?CANCEL");
    user.waitForClose("Update Owners");
    // Checked without a fetch: the buffer itself must be back to what it was before the typing.
    EXPECT_EQ(OWN.Name.str(), "Shown") << byToolbar;
    EXPECT_EQ(files.count(files.owners), 1) << byToolbar;
  }

  runForm(rt::Request::Delete, true);
  f = user.waitForWindow("Update Owners");  // a delete keeps the description's title
  f.press("?OK");
  EXPECT_EQ(answered(ui::Yes).substr(0, 14), "Confirm Delete");
  user.waitForClose("Update Owners");
  EXPECT_EQ(response, rt::Response::Completed);
  EXPECT_EQ(files.count(files.owners), 0);
}

// A form keeps its placement however it closes: OK, Cancel or the close box.
TEST_F(FormTest, KeepsItsPlacementHoweverItCloses) {
  // Placements are kept in the settings file, so the test opens one in its own directory.
  ASSERT_TRUE(rt::settings().open((dir / "form.ini").string()));
  struct Case {
    const char* how;
    std::function<void(ui::headless::UserWindow&)> close;
  };
  const Case cases[] = {
      {"OK", [](ui::headless::UserWindow& f) { f.press("?OK"); }},
      {"Cancel", [](ui::headless::UserWindow& f) { f.press("?CANCEL"); }},
      {"close box", [](ui::headless::UserWindow& f) { f.close(); }},
  };
  int x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // What the case before saved is removed, so the checks below cannot pass on an old entry.
    rt::settings().removeSection("UpdateOwners");
    runForm(rt::Request::Insert);
    auto f = user.waitForWindow("Adding a Owner Record");
    ui::Placement p = f.info().placement;
    // A different place for each case, 11, 12 and 13, tells which closing wrote it.
    p.x = ++x;
    // Stands for the user dragging the window: the test writes the new place straight into the
    // headless window.
    ui.mutableWindow(f.id())->placement = p;
    c.close(f);
    user.waitForClose("Adding a Owner Record");
    EXPECT_EQ(rt::settings().get("UpdateOwners", "Maximize"), "No");
    EXPECT_EQ(rt::settings().get("UpdateOwners", "XPos"), std::to_string(x));
  }
  rt::settings().close();
}

TEST_F(FormTest, ErrorManagerSubstitutesAndNamesTheProcedure) {
  rt::ErrorManager& em = rt::errorManager();
  rt::MsgArgs a;
  a.file = "100%Field";  // a value holding a substitution's name stays as it is
  a.field = "Customer's State";
  a.message = "States";
  a.errorText = "Access Denied";
  // The text is gone through once: the "%Field" that comes in with the file's value is not
  // replaced again, and the unknown %Other stays as written.
  EXPECT_EQ(em.substitute("%File: %Field in %Message (%ErrorText) %Other", a),
            "100%Field: Customer's State in States (Access Denied) %Other");
  // Two threads wait at a message inside their own scopes. The names show that one thread's
  // procedure does not overwrite the other's, and that leaving the inner scope brings the outer
  // name back.
  std::vector<std::string> names;
  for (const char* p : {"BrowseOne", "BrowseTwo"})
    run([&, p] {
      rt::ProcedureScope s(p);
      ui::message("hold");
      names.push_back(em.procedure());
      {
        rt::ProcedureScope inner("UpdateThing");
        names.push_back(em.substitute("%Procedure", {}));
      }
      names.push_back(em.procedure());
    });
  user.answer(ui::Ok);  // the first thread goes on while the second still waits
  user.answer(ui::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"BrowseOne", "UpdateThing", "BrowseOne", "BrowseTwo", "UpdateThing",
                                             "BrowseTwo"}));
  // The test's own thread has entered no procedure.
  EXPECT_EQ(em.procedure(), "");

  run([&] { em.plain("While opening the Files file...|", "File Not Found"); });
  EXPECT_EQ(user.message().text, "While opening the Files file...|File Not Found");
  EXPECT_EQ(user.message().buttons, unsigned(ui::Ok));
  user.answer(ui::Ok);
}

TEST_F(FormTest, RelationManagerOpensEveryPartnerOnce) {
  // SetUp() opened these files; they are closed so that the counts start from zero.
  for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) f->closeAll();
  ASSERT_EQ(files.itemsRel.open(), Level::Benign);  // items -> owners -> regions; items -> notes
  // Items lead to owners and notes, and owners to regions, yet every file is opened a single time.
  for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) EXPECT_EQ(f->openCount(), 1);
  ASSERT_EQ(files.ownersRel.open(), Level::Benign);
  for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) EXPECT_EQ(f->openCount(), 2);
  files.ownersRel.close();
  files.itemsRel.close();
  // Two opens need two closes; after both, no file is left open.
  for (auto* f : {&files.regions, &files.owners, &files.items, &files.notes}) EXPECT_FALSE(f->file().isOpen());
}

}  // namespace

namespace {

// Owners with a second list: the items of the highlighted owner, with
// buttons of their own, refilled whenever the owner's highlight moves.
struct OwnersWithItems : rt::Browse {
  // Its control has a name of its own, since the window already holds the browse's list as
  // ?BROWSE:1.
  rt::RecordList items{F->itemsRel, "?LIST"};
  OwnersWithItems() : rt::Browse(F->ownersRel, "OwnersWithItems", "Owners and Items") {
    column("No", 24, "@n05", "OWN:No").column("Name", 80, "@s20", "OWN:Name").sortOrder("By No", "OWN:KeyNo");
    items.column("Item", 20, "@n3", "ITM:ItemNo").column("Name", 80, "@s20", "ITM:Name").rows(3);
    items.updateForm(UpdateItems, "?INSERT", "?CHANGE", "?DELETE");
    items.view().setOrder("ITM:KeyOwnerItem");
    // Calling window() builds the description, so the browse's columns and order are set before
    // it, and the extra controls are in place before run().
    window().add(items.control(8, 200, 120)).add(ctl::button("?INSERT", "Insert")).add(ctl::button("?CHANGE", "Change"));
  }
  void follow() {
    // The limit for the owner highlighted before is cleared first, so that the new one takes its
    // place.
    items.view().clearLimits();
    items.view().limitEquals("ITM:OwnerNo", F->owners, "OWN:No");
    items.reset();
  }
  void opened() override {
    // The second list can be attached now because the window is open; its first filling follows at
    // once.
    items.attach(win());
    follow();
  }
  void highlighted() override {
    // Without a current owner there is no number to limit by, so the items stay as they are.
    if (win().isOpen() && page().current()) follow();
  }
  // The second list sees the events first. The ones it uses are reported as handled, and the
  // browse leaves them alone.
  bool takeEvent(const ui::Event& e) override { return items.handle(e); }
};

TEST_F(FormTest, ASecondListFollowsTheHighlightedRecord) {
  files.owner(1, "One");
  files.owner(2, "Two");
  files.item(1, 1, "a");
  files.item(1, 2, "b");
  files.item(2, 1, "c");
  run([] {
    OwnersWithItems b;
    b.run();
  });
  auto w = user.waitForWindow("Owners and Items");
  auto items = [&] {
    std::string s;
    for (auto& r : w.rows("?LIST")) s += (s.empty() ? "" : " ") + r.cells[1];
    return s;
  };
  EXPECT_EQ(items(), "a b");
  w.chooseRow("?BROWSE:1", 2);
  EXPECT_EQ(items(), "c");
  w.press("?INSERT");
  auto f = user.waitForWindow("Adding a Item");
  f.type("?ITM:NAME", "d");
  f.type("?ITM:QTY", "2");
  f.press("?OK");
  user.waitForClose("Adding a Item");
  EXPECT_EQ(items(), "c d");
  EXPECT_EQ(w.value("?LIST"), 2);
  ITM.OwnerNo = 2;
  ITM.ItemNo = 2;
  // Owner 2 had one item, so the new one must be number 2, whatever owner 1 has.
  EXPECT_EQ(files.items.tryFetch("ITM:KeyOwnerItem"), Level::Benign);  // numbered within owner 2
  w.close();
}

TEST_F(FormTest, APickListOpensOnTheRecordInTheBuffer) {
  // With FL and GA from SetUp() the codes are AL, CA, FL, GA, TX and WA.
  for (const char* c : {"AL", "CA", "TX", "WA"}) files.region(c);
  struct Pick : rt::Browse {
    Pick() : rt::Browse(F->regionsRel, "SelectRegions", "Select a Region") {
      column("Code", 20, "@s2", "REG:Code").sortOrder("By Code", "REG:KeyCode").rows(3).openAtBuffer();
    }
  };
  // The value in hand, left in the buffer before the pick list starts. Opening on the first record
  // would show AL, CA and FL instead.
  REG.Code = "GA";
  run([] {
    rt::globalRequest = rt::Request::Select;
    Pick p;
    p.run();
  });
  auto w = user.waitForWindow("Select a Region");
  EXPECT_EQ(column(w, 0), "[GA] TX WA");
  w.close();
}

}  // namespace

namespace {

TEST_F(FormTest, ADoubleClickEditsInPlaceWhileTheButtonsKeepTheForm) {
  files.owner(1, "Old");
  struct Owners : rt::Browse {
    Owners() : rt::Browse(F->ownersRel, "BrowseOwners", "Browse Owners") {
      column("Name", 80, "@s20", "OWN:Name").sortOrder("By Name", "OWN:KeyName").updateForm(UpdateOwners);
      // With false the fields can be edited in place, but the buttons keep calling the form.
      editInPlace({"OWN:Name"}, false);
    }
    bool takeEvent(const ui::Event& e) override {
      // Taken here, the double click does not reach the browse's own handling, which would open
      // the form.
      if (e.kind != ui::EventKind::DoubleClick) return false;
      page().select(size_t(e.value - 1));
      editRow(rt::Request::Change);
      // True even if the edit was given up, since the click has been dealt with either way.
      return true;
    }
  };
  run([] {
    Owners b;
    b.run();
  });
  auto b = user.waitForWindow("Browse Owners");
  b.doubleClick("?BROWSE:1", 1);
  // There is one field, so accepting it writes the row.
  b.type("?EIP:1", "New");
  EXPECT_EQ(column(b, 0), "[New]");
  b.press("?CHANGE:3");
  auto f = user.waitForWindow("Changing a Owner Record");
  EXPECT_EQ(f.text("?OWN:NAME"), "New");
  f.press("?CANCEL");
  user.waitForClose("Changing a Owner Record");
  b.close();
}

}  // namespace

namespace {

// The maintenance browses' shape: two orders sharing one "Search for:" entry.
TEST_F(FormTest, OneLocatorEntrySharedByTheOrders) {
  const char* names[] = {"Cobb", "Abel", "Drew", "Bell"};
  // The numbers are 10 for Cobb, 20 for Abel, 30 for Drew and 40 for Bell, with gaps to search
  // into.
  for (int i = 0; i < 4; ++i) files.owner(10 * (i + 1), names[i]);
  run([] {
    rt::Browse b(F->ownersRel, "BrowseOwners", "Browse Owners");
    b.column("Name", 80, "@s20", "OWN:Name").column("No", 24, "@n3", "OWN:No").rows(2);
    b.sortOrder("By Name", "OWN:KeyName", Locator(Kind::Entry), "?RECORDLOCATOR")
        .sortOrder("By No", "OWN:KeyNo", Locator(Kind::Entry), "?RECORDLOCATOR");
    b.run();
  });
  auto w = user.waitForWindow("Browse Owners");
  EXPECT_EQ(w.info().desc.find("?RECORDLOCATOR")->kind, ui::ControlKind::Entry);
  w.type("?RECORDLOCATOR", "c");  // at or after "c", without regard to case
  EXPECT_EQ(column(w, 0), "[Cobb] Drew");
  w.selectTab("?CURRENTTAB", 2);
  EXPECT_EQ(w.text("?RECORDLOCATOR"), "");  // the number order's own text
  // No owner has number 25; the first at or after it is 30.
  w.type("?RECORDLOCATOR", "25");
  EXPECT_EQ(column(w, 1), "[ 30]  40");
  w.selectTab("?CURRENTTAB", 1);
  EXPECT_EQ(w.text("?RECORDLOCATOR"), "c");
  w.close();
}

// A browse reads its page as a sequential pass left half-way; while its
// window waits for the user, another program can write the file (the pass's
// read snapshot is let go before the wait, not kept until the next read).
struct BrowseWaitTest : demo::DemoTest {};

TEST_F(BrowseWaitTest, ABrowseWaitingForTheUserLetsAnotherProgramWrite) {
  // The writer is forked before this process opens any file, so that it
  // starts with an engine of its own; it writes once told the file's name.
  int named[2];
  // The child waits on this pipe for the file's name, which the parent sends once the browse's
  // window is up.
  ASSERT_EQ(::pipe(named), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(named[1]);
    char path[512] = {};
    // One byte is held back so that the name ends with a zero. A read of nothing means the parent
    // gave up before sending a name.
    if (::read(named[0], path, sizeof path - 1) <= 0) ::_exit(3);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(2);
    // A lock that goes away soon is waited for; one held as long as the window is open outlasts
    // the 1.5 seconds and makes the write fail.
    sqlite3_busy_timeout(db, 1500);
    // Setting user_version writes to the database file and so needs the write lock, without
    // touching the tables. The child's exit code tells the parent what happened: 0 written, 1
    // refused, 2 not opened, 3 no name.
    int rc = sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
    ::_exit(rc == SQLITE_OK ? 0 : 1);
  }
  ::close(named[0]);
  {
    demo::Files files;
    // This fixture is not a BrowseTest, so the test sets F itself and clears it at the end.
    F = &files;
    ASSERT_EQ(files.regions.open(), Level::Benign);
    ASSERT_EQ(files.owners.open(), Level::Benign);
    ASSERT_TRUE(rt::beginTransaction({&files.owners.file()}));
    // Forty owners against a page of four: the read that fills the page stops long before the end
    // of the file.
    for (int i = 1; i <= 40; ++i) files.owner(i, ("Owner " + std::to_string(100 + i)).c_str());
    ASSERT_TRUE(rt::commitTransaction());
    ui::start(BrowseOwners);
    auto w = user.waitForWindow("Browse Owners");
    ASSERT_EQ(w.rows("?BROWSE:1").size(), 4u);  // a page: the pass stopped half-way
    // A full path, so that the child's opening of the file does not depend on the current
    // directory.
    std::string path = std::filesystem::absolute(files.owners.file().name()).string();
    ASSERT_EQ(::write(named[1], path.data(), path.size()), ssize_t(path.size()));
    ::close(named[1]);
    int status = 0;
    // Waits for the child while the browse's window is still open, which is the moment the test is
    // about.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program could not write: "
                                                               << WEXITSTATUS(status);
    w.close();
    // files is local to this block, so the threads using it are ended before it is destroyed.
    ui::endAllThreads();
    F = nullptr;
  }
}

}  // namespace
