// Relation tree: related files shown as one tree list. A root row, then one
// level per file (customers, below each its orders, below each order its
// lines), each branch read from its file only when it is opened, so the
// window opens at once however many records lie below the top level.
//
//   rt::RelationTree tree("?RELTREE");
//   tree.root({"CUSTOMERS' ORDERS", rt::ui::kDefaultColour, 1})
//       .level(customersRel(), "CUS:KeyFullName", {}, customerLook, UpdateCustomers)
//       .level(ordersRel(), "ORD:KeyCustOrderNumber", {{"ORD:CustNumber", "CUS:CustNumber"}}, orderLook,
//              UpdateOrders)
//       .level(detailRel(), "DTL:KeyDetails",
//              {{"DTL:CustNumber", "ORD:CustNumber"}, {"DTL:OrderNumber", "ORD:OrderNumber"}}, lineLook,
//              UpdateDetail);
//   d.add(tree.control(4, 4, 287, 150).icons({...}).column("", 800));
//   ... on OpenWindow:       tree.attach(w); if (!tree.load()) ... the read failed
//   ... in the accept loop:  if (tree.handle(e)) continue;      // open, close, Ctrl+arrows, double click
//   ... buttons:             tree.ask(rt::Request::Insert); tree.expandAll(); tree.navigate(e.control);
//
// A row's level is its depth (0 the root), negative while it is closed with
// rows below it that are not loaded. Opened branches are remembered, so a
// rebuilt tree (after a form, or when the window is active again) opens
// them again and keeps the highlight on the same record.
//
// Insert at a row adds a record one level below it (at the deepest level,
// beside it); change and delete act on the row's own record. The level's
// form runs on the caller's thread with the request; when it completes, the
// tree is read again and the record's row highlighted. A form that ends on
// a navigation button moves the tree and goes on there.
#pragma once

#include "runtime/app/relation_manager.h"
#include "runtime/ui/request.h"
#include "runtime/ui/window.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// How a row looks: its text, text colour and icon (1-based into the list's
// icons; 0 none).
struct TreeLook {
  std::string text;
  ui::Colour fg = ui::kDefaultColour;
  int icon = 0;
};

struct TreeRow {
  TreeLook look;
  int level = 0;         // depth; negative: closed, with rows below it not loaded
  bool loaded = false;   // the rows below it are in the tree
  int64_t position = 0;  // its record's position in its level's file; 0 for the root
  int depth() const { return level < 0 ? -level : level; }
};

class RelationTree {
 public:
  explicit RelationTree(std::string list) : list_(std::move(list)) {}
  RelationTree(const RelationTree&) = delete;
  RelationTree& operator=(const RelationTree&) = delete;

  // ----------------------------------------------------------- description
  RelationTree& root(TreeLook look);
  // The next level down: `rm`'s records in `key` order whose link fields
  // equal the record of the level above (this level's field, the field
  // above). `look` composes a row from the record in the buffer; `form` is
  // the level's update form.
  RelationTree& level(RelationManager& rm, std::string_view key,
                      std::vector<std::pair<std::string, std::string>> links, std::function<TreeLook()> look,
                      std::function<void()> form = {});
  size_t levels() const { return levels_.size(); }
  // The tree list control, alerting Ctrl+Right and Ctrl+Left.
  ui::ControlDesc control(int x, int y, int w, int h) const;
  const std::string& name() const { return list_; }

  // ------------------------------------------------------------------- use
  void attach(ui::Window& w) { win_ = &w; }
  // Reads the tree again: the root, the top level, every opened branch.
  // False when a read failed (failedFile() names the file).
  bool load();
  // load(), keeping the highlight on the highlighted record (or the
  // nearest row above it that is still there).
  bool rebuild();
  // Every branch opened (and remembered), or every branch closed.
  bool expandAll();
  bool contractAll();
  // Opens or closes the branch at a row (1-based). open() reads the rows
  // below it unless they are loaded; false when a read failed.
  bool open(size_t row);
  void close(size_t row);

  // The list's own events: a branch opened or closed by the mouse, Ctrl+Right
  // and Ctrl+Left on the highlighted row, a double click (change). True
  // when taken.
  bool handle(const ui::Event& e);
  // Moves by one of the frame's navigation buttons: next and prior row
  // (opening branches on the way), next and prior row of the same level,
  // the next and prior row of the level above (bottom, top). False when
  // nothing moved.
  bool navigate(int nav);
  // Runs the form of the highlighted row's level with the request (for an
  // insert, the level below); true when a form completed.
  bool ask(Request r);

  const std::vector<TreeRow>& rows() const { return rows_; }
  size_t current() const;  // 1-based; 0 when empty
  void select(size_t row);
  // Reads the records of the row and of the rows above it into their
  // files' buffers (the row's own record held for a change); false when
  // one is gone (the tree is read again then).
  bool loadRecords(size_t row);
  // The row of the level above; 0 for the root.
  size_t parentOf(size_t row) const;

  // Records read from the files since the tree was built (rows and
  // looks for children), for measuring what opening costs.
  int64_t recordsRead() const { return read_; }
  // The file of the last failed read; nullptr when none failed.
  FileManager* failedFile() const { return failed_; }

 private:
  struct LevelDesc {
    RelationManager* rm;
    int key;
    std::vector<std::pair<std::string, std::string>> links;  // (this level's field, the level above's field)
    std::function<TreeLook()> look;
    std::function<void()> form;
  };
  using Branch = std::pair<int, int64_t>;  // depth, position
  bool readBelow(size_t depth, std::vector<TreeRow>& out);
  int hasRowsBelow(size_t depth);
  void linkValues(size_t depth) const;
  bool viewBelow(size_t depth, class FileView& v) const;
  std::vector<Branch> chainOf(size_t row) const;
  void selectNearest(const std::vector<Branch>& chain, size_t fallback);
  size_t subtreeEnd(size_t row) const;  // one past the row's last descendant (1-based rows)
  void show();
  void show(size_t at);

  std::string list_;
  TreeLook rootLook_;
  std::vector<LevelDesc> levels_;
  std::vector<TreeRow> rows_;
  std::set<Branch> opened_;
  bool expandAll_ = false;
  size_t current_ = 0;
  int64_t read_ = 0;
  FileManager* failed_ = nullptr;
  ui::Window* win_ = nullptr;
};

}  // namespace rt
