// A record list: a paged list control of a window showing a file view's
// records, with the file's update form behind its buttons. The Browse is
// built on one; a window with a second list (the lines of the highlighted
// order) declares another and hands it its events:
//
//   rt::RecordList lines(detailRel(), "?LIST");
//   lines.column("Description", 89, "@s35", "PRO:Description")    // after join()
//        .join(products(), "PRO:KeyProductNumber", {{"DTL:ProductNumber", "PRO:ProductNumber"}})
//        .updateForm(UpdateDetail, "?INSERT", "?CHANGE", "?DELETE");
//   lines.view().setOrder("DTL:KeyDetails");
//   window.add(lines.control(x, y, w));
//   ... after the window opened:  lines.attach(w); lines.reset();
//   ... in the accept loop:       if (lines.handle(e)) continue;
//   ... when the parent moved:    lines.view().clearLimits(); lines.view().limitEquals(...); lines.reset();
//
// Only the visible page is read. After every move the highlighted record
// is in the file's buffer (and each joined record in its own), so controls
// bound to those fields show it.
#pragma once

#include "runtime/app/page.h"
#include "runtime/app/relation_manager.h"
#include "runtime/app/view.h"
#include "runtime/ui/request.h"
#include "runtime/ui/window.h"

#include <functional>
#include <string>
#include <vector>

namespace rt {

class RecordList {
 public:
  RecordList(RelationManager& rm, std::string listName);
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  // ----------------------------------------------------------- description
  // A column of a field of this file or of a joined file (join first).
  RecordList& column(std::string heading, int width, std::string_view picture, std::string field,
                     ui::Align align = ui::Align::Left);
  // A column of a value composed from the row's buffers.
  RecordList& column(std::string heading, int width, std::string_view picture, std::function<std::string()> text,
                     ui::Align align = ui::Align::Left);
  // Each row also reads `other`'s record by `key` through the link fields
  // (this file's field, the other's); a missing one leaves it clear.
  // A group heading over `count` columns from column `first` (1-based).
  RecordList& columnGroup(std::string heading, size_t first, size_t count);
  RecordList& join(FileManager& other, std::string_view key, std::vector<std::pair<std::string, std::string>> links);
  // The update form, and the buttons that call it (names; "" for none).
  RecordList& updateForm(std::function<void()> form, std::string insert = {}, std::string change = {},
                         std::string del = {});
  RecordList& rows(int n);  // rows per page, default 10

  // The list control with its columns, `rows` high; Enter, Insert and
  // Delete on it press the change, insert and delete buttons.
  ui::ControlDesc control(int x, int y, int w) const;
  int columnsWidth() const;
  int height() const;
  const std::string& name() const { return name_; }
  FileView& view() { return view_; }
  Page& page() { return page_; }
  RelationManager& relations() const { return rm_; }
  FileManager& file() const { return fm_; }
  bool hasForm() const { return bool(form_); }
  // The field a column shows (nullptr for a composed column).
  const FieldDesc* columnField(size_t column) const {
    return column < columns_.size() ? columns_[column].field : nullptr;
  }

  // Hooks: a row's record is in the buffers (compose values); the
  // highlighted record is in them (after every move); a new record is about
  // to be primed (link values into the buffer; single-valued range limits
  // are there already).
  std::function<void()> onRowLoaded, onHighlighted, onBeforeInsert;

  // ---------------------------------------------------- window open
  void attach(ui::Window& w);
  void detach() { win_ = nullptr; }
  // Shows the page as it stands; reads it again from the top; reads it
  // again around the highlighted record; shows the record at `position`
  // (the one in the buffer) highlighted.
  void show();
  void reset();
  void refresh();
  void showRecord(int64_t position);
  void setPageRows(size_t n);
  // The list's own events (highlight, scrolling) and its buttons; double
  // clicks are left to the window. True when handled.
  bool handle(const ui::Event& e);
  // Moves by one of the frame's navigation buttons (top, bottom, pages,
  // rows); false for the others.
  bool navigate(int nav);
  // The form with a request, as the buttons call it: for change and delete
  // the highlighted record is read (and held) first; for insert the
  // buffer gets the link values. Afterwards the list shows the record
  // saved, and when the form ended on a navigation button, moves and goes
  // on. True when a form completed.
  bool ask(Request r);
  const Row* current() const { return page_.current(); }
  // Reads the highlighted record into the buffer and holds it (for a
  // change): false when it is gone (the page is read again then).
  bool loadCurrent();
  // Loads a row's record and its joins into the buffers (for a procedure's
  // own use of page rows).
  void loadRow(const Row& r);

 private:
  struct Column {
    std::string heading;
    int width;
    Picture picture;
    ui::Align align;
    const FileManager* owner = nullptr;
    const FieldDesc* field = nullptr;
    std::function<std::string()> text;
    std::string group;
  };
  struct Join {
    FileManager* other;
    int key;
    std::vector<std::pair<int, int>> links;
  };
  std::vector<std::string> cells();

  RelationManager& rm_;
  FileManager& fm_;
  std::string name_;
  std::vector<Column> columns_;
  std::vector<Join> joins_;
  std::function<void()> form_;
  std::string insert_, change_, delete_;
  int rows_ = 10;
  FileView view_;
  Page page_;
  ui::Window* win_ = nullptr;
};

}  // namespace rt
