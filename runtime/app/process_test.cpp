// Processes with the progress window; window placement and resizing of a
// browse.
#include "demo_files_test.h"

#include "runtime/app/browse.h"
#include "runtime/app/process.h"
#include "runtime/app/settings.h"

namespace {

using demo::ITM;
using rt::Level;
namespace ui = rt::ui;

struct ProcessTest : demo::AppTest {
  void SetUp() override {
    ASSERT_EQ(files.items.open(), Level::Benign);
    for (int o = 1; o <= 4; ++o)
      for (int i = 1; i <= 25; ++i) files.item(o, i);
  }
};

TEST_F(ProcessTest, RunsOverTheViewShowingProgressUntilCancelled) {
  struct Case {
    rt::Process::Mode mode;
    int cancelAfter;  // records done when Cancel is pressed; 0: never
    bool whole;
    int64_t done;
  } cases[] = {
      {rt::Process::ByCount, 0, true, 100},
      {rt::Process::ByKey, 0, true, 100},
      {rt::Process::ByCount, 30, false, 30},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.cancelAfter);
    rt::FileView v(files.items);
    v.setOrder("ITM:KeyOwnerItem");
    std::vector<int> percents;
    bool whole = true;
    int64_t done = 0;
    bool waiting = false;
    run([&] {
      rt::Process p(v, c.mode);
      p.setCheckEvery(10);
      whole = p.run([&](int64_t) {
        if (p.recordsDone() % 10 == 0) percents.push_back(p.progress().percent());
        if (c.cancelAfter && p.recordsDone() == c.cancelAfter) {
          // The user presses Cancel while the run goes on.
          waiting = true;
          ui::message("pause");
          waiting = false;
        }
        return true;
      });
      done = p.recordsDone();
    });
    if (c.cancelAfter) {
      ASSERT_TRUE(waiting);
      auto w = user.window("Progress...");
      EXPECT_EQ(w.text("?PROGRESS:PCTTEXT"), "20% Completed");  // shown at record 20, the last check
      // The press arrives while the run is busy; the next check sees it.
      ui::deliver(w.id(), ui::Event(ui::EventKind::Accepted, w.info().desc.find("?PROGRESS:CANCEL")->number));
      user.answer(ui::Ok);
    }
    user.waitForClose("Progress...");
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(done, c.done);
    if (c.mode == rt::Process::ByCount && c.whole) {
      EXPECT_EQ(percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    }
    if (c.mode == rt::Process::ByKey) {
      // By the owner number's place between the first and the last owner.
      ASSERT_EQ(percents.size(), 10u);
      EXPECT_EQ(percents[3], 33);   // record 40: owner 2
      EXPECT_EQ(percents[9], 100);  // record 100: owner 4
    }
  }
}

TEST_F(ProcessTest, BrowseKeepsItsPlacementAndFollowsItsSize) {
  std::string ini = (dir / "test.ini").string();
  ASSERT_TRUE(rt::settings().open(ini));
  rt::settings().put("ItemsList", "Maximize", "No");
  rt::settings().put("ItemsList", "XPos", "30");
  rt::settings().put("ItemsList", "YPos", "40");
  rt::settings().put("ItemsList", "Width", "400");
  rt::settings().put("ItemsList", "Height", "300");
  run([&] {
    rt::Browse b(files.itemsRel, "ItemsList", "Items");
    b.column("Name", 100, "@s20", "ITM:Name").sortOrder("By Owner", "ITM:KeyOwnerItem").rows(5);
    b.run();
  });
  auto w = user.waitForWindow("Items");
  ui::Placement p = w.info().placement;
  EXPECT_EQ(std::tie(p.x, p.y, p.w, p.h), std::make_tuple(30, 40, 400, 300));

  // Larger than it opened: the list grows, the buttons move down with it.
  const ui::Rect list = w.info().desc.find("?BROWSE:1")->rect;
  const ui::Rect close = w.info().desc.find("?CLOSE")->rect;
  const ui::Rect opening = w.info().desc.rect;
  EXPECT_EQ(w.info().state.controls.at(w.info().desc.find("?BROWSE:1")->number).rect.h, list.h + 300 - opening.h);
  ui.mutableWindow(w.id())->placement = {30, 40, opening.w + 50, opening.h + 40, false, false};
  ui::deliver(w.id(), ui::Event(ui::EventKind::Sized));
  user.settle();
  ui::Rect list2 = w.info().state.controls.at(w.info().desc.find("?BROWSE:1")->number).rect;
  ui::Rect close2 = w.info().state.controls.at(w.info().desc.find("?CLOSE")->number).rect;
  EXPECT_EQ(std::tie(list2.w, list2.h), std::make_tuple(list.w + 50, list.h + 40));
  EXPECT_EQ(std::tie(close2.x, close2.y), std::make_tuple(close.x, close.y + 40));
  EXPECT_EQ(w.rows("?BROWSE:1").size(), 5u + 4);  // 40 units more: four more rows

  ui.mutableWindow(w.id())->placement = {12, 14, 500, 350, false, false};
  w.close();
  user.waitForClose("Items");
  EXPECT_EQ(rt::settings().get("ItemsList", "XPos"), "12");
  EXPECT_EQ(rt::settings().get("ItemsList", "Width"), "500");
  rt::settings().close();
}

}  // namespace
