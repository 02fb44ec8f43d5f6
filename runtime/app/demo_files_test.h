// A small demonstration data set for the class library's tests: owners with
// items, notes on items, and regions owners live in.
//
//   Owner  (OWN)  No autonumbered; Name; Region -> Region (lookup check)
//   Item   (ITM)  OwnerNo + ItemNo, ItemNo numbered within the owner; Qty 1..99999
//   Note   (NOT)  OwnerNo + ItemNo: notes restrict deleting their item
//   Region (REG)  Code
//
// Owner -> Item cascades on delete, Item -> Note restricts.
#pragma once

#include "runtime/app/file_manager.h"
#include "runtime/app/relation_manager.h"
#include "runtime/ui/headless/headless.h"
#include "runtime/ui/thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <unistd.h>

namespace demo {

#pragma pack(push, 1)
struct OwnerRec {
  rt::Long No;
  rt::String<20> Name;
  rt::String<2> Region;
};
struct ItemRec {
  rt::Long OwnerNo;
  rt::Short ItemNo;
  rt::String<20> Name;
  rt::Decimal<4, 2> Qty;
};
struct NoteRec {
  rt::Long OwnerNo;
  rt::Short ItemNo;
  rt::String<30> Text;
};
struct RegionRec {
  rt::String<2> Code;
  rt::String<20> Name;
};
#pragma pack(pop)

inline OwnerRec OWN;
inline ItemRec ITM;
inline NoteRec NOT;
inline RegionRec REG;

inline const rt::Layout& ownerLayout() {
  static const rt::Layout l = rt::LayoutBuilder<OwnerRec>("Owner", "OWN")
                                  .field("No", &OwnerRec::No)
                                  .field("Name", &OwnerRec::Name)
                                  .field("Region", &OwnerRec::Region)
                                  .key("KeyNo", {"No"}, rt::KeyUnique)
                                  .key("KeyName", {"Name"}, rt::KeyDup | rt::KeyNoCase)
                                  .build();
  return l;
}
inline const rt::Layout& itemLayout() {
  static const rt::Layout l = rt::LayoutBuilder<ItemRec>("Item", "ITM")
                                  .field("OwnerNo", &ItemRec::OwnerNo)
                                  .field("ItemNo", &ItemRec::ItemNo)
                                  .field("Name", &ItemRec::Name)
                                  .field("Qty", &ItemRec::Qty)
                                  .key("KeyOwnerItem", {"OwnerNo", "ItemNo"}, rt::KeyUnique)
                                  .key("KeyName", {"Name"}, rt::KeyUnique)
                                  .build();
  return l;
}
inline const rt::Layout& noteLayout() {
  static const rt::Layout l = rt::LayoutBuilder<NoteRec>("Note", "NOT")
                                  .field("OwnerNo", &NoteRec::OwnerNo)
                                  .field("ItemNo", &NoteRec::ItemNo)
                                  .field("Text", &NoteRec::Text)
                                  .key("KeyOwnerItem", {"OwnerNo", "ItemNo"})
                                  .build();
  return l;
}
inline const rt::Layout& regionLayout() {
  static const rt::Layout l = rt::LayoutBuilder<RegionRec>("Region", "REG")
                                  .field("Code", &RegionRec::Code)
                                  .field("Name", &RegionRec::Name)
                                  .key("KeyCode", {"Code"}, rt::KeyUnique)
                                  .build();
  return l;
}

// The managers of one test: declared afresh in a directory of its own.
struct Files {
  rt::FileManager owners{ownerLayout(), &OWN};
  rt::FileManager items{itemLayout(), &ITM};
  rt::FileManager notes{noteLayout(), &NOT};
  rt::FileManager regions{regionLayout(), &REG};
  rt::RelationManager ownersRel{owners}, itemsRel{items}, notesRel{notes}, regionsRel{regions};

  Files() {
    regions.displayName("Regions");
    owners.displayName("Owners").autoNumber("OWN:KeyNo").defaults([] { OWN.Region = "FL"; });
    owners.lookupCheck("OWN:Region", "Owner's Region", regions, "REG:KeyCode", {{"OWN:Region", "REG:Code"}});
    items.displayName("Items").autoNumber("ITM:KeyOwnerItem");
    items.rangeCheck("ITM:Qty", "Quantity", 1, 99999);
    notes.displayName("Notes");
    ownersRel.addRelation(itemsRel, rt::RefAction::Cascade, "ITM:KeyOwnerItem", {{"OWN:No", "ITM:OwnerNo"}});
    itemsRel.addRelation(notesRel, rt::RefAction::Restrict, "NOT:KeyOwnerItem",
                         {{"ITM:OwnerNo", "NOT:OwnerNo"}, {"ITM:ItemNo", "NOT:ItemNo"}});
    ownersRel.addLookup(regionsRel);
    for (auto* f : {&regions, &owners, &items, &notes}) rt::registerFile(*f);
  }
  ~Files() { rt::shutDownFiles(); }

  // Adds records directly (no numbering, no checks).
  void region(const char* code) {
    REG = {};
    REG.Code = code;
    ASSERT_TRUE(regions.file().add()) << regions.file().errorText();
  }
  void owner(int no, const char* name, const char* region = "FL") {
    OWN.No = no;
    OWN.Name = name;
    OWN.Region = region;
    ASSERT_TRUE(owners.file().add()) << owners.file().errorText();
  }
  void item(int owner, int no, const char* name = "", int qty = 1) {
    ITM.OwnerNo = owner;
    ITM.ItemNo = no;
    ITM.Name = *name ? std::string(name) : "item " + std::to_string(owner) + "." + std::to_string(no);
    ITM.Qty = qty;
    ASSERT_TRUE(items.file().add()) << items.file().errorText();
  }
  void note(int owner, int item) {
    NOT.OwnerNo = owner;
    NOT.ItemNo = item;
    NOT.Text = "note";
    ASSERT_TRUE(notes.file().add()) << notes.file().errorText();
  }
  int64_t count(rt::FileManager& fm) { return fm.file().records(); }
};

// Each test in a fresh working directory, with the headless backend and a
// scripted user; the code under test runs on a runtime thread (message
// boxes wait for the script's answer).
struct DemoTest : ::testing::Test {
  std::filesystem::path dir, home;
  rt::ui::headless::HeadlessBackend ui;
  rt::ui::headless::ScriptedUser user{ui};

  DemoTest() {
    // display() yields only when a thread works for long; handlers here do
    // not, so each action of the script runs to its end before the checks.
    rt::ui::setYieldInterval(std::chrono::hours(1));
    home = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() /
          ("rt_app_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~DemoTest() override {
    rt::ui::endAllThreads();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
  }

  // Runs f on a runtime thread and lets it go as far as it can.
  void run(std::function<void()> f) {
    rt::ui::start(std::move(f));
    user.settle();
  }
};

}  // namespace demo

namespace demo {

// The demonstration files declared for one test; threads end before the
// files go.
struct AppTest : DemoTest {
  Files files;
  ~AppTest() override { rt::ui::endAllThreads(); }
};

}  // namespace demo
