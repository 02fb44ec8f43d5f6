// Browse: a list of a keyed file's records in a chosen order, with sort tabs,
// locators, range limits and filters, and buttons that call the file's
// update form (or edit rows in place). A maintenance browse is a short
// description:
//
//   void BrowseFilesFile() {
//     rt::Browse b(dbFilesRel(), "BrowseFilesFile", "Browse the DbFiles File");
//     b.column("File Name", 120, "@s40", "DBF:FileName")
//      .column("No", 20, "@n3", "DBF:FileNo")
//      ...
//      .sortOrder("By File Name", "DBF:ByFileName", rt::Locator(rt::Locator::Kind::Entry), "?RECORDLOCATOR")
//      .sortOrder("By File No", "DBF:ByFileNo", rt::Locator(rt::Locator::Kind::Entry), "?RECORDLOCATOR")
//      .updateForm(UpdateDbFiles)
//      .help("BrowseFilesFile");
//     b.run();
//   }
//
// run() takes the request from rt::globalRequest: Select shows "&Select"
// (?SELECT:2), which, like a double click, ends the browse with the
// highlighted record in the file's buffer and a completed response; View
// hides the update buttons. Closing otherwise leaves a cancelled response.
//
// The window: a sheet ?CURRENTTAB with one tab per sort order (each tab
// with its own locator entry, or one "Search for:" entry shared by the
// orders that name the same control), the paged list ?BROWSE:1, and the
// buttons ?SELECT:2, ?INSERT:3, ?CHANGE:3, ?DELETE:3, ?CLOSE and ?HELP.
// On the list Enter selects (or changes), Insert and Delete press theirs.
// The frame's navigation buttons 3001-3013 act on the list. The window is
// resizable, its opening size being its smallest, and its placement is
// kept in the settings file under the procedure's name.
//
// The list holds only the visible page: every move reads what it shows
// and nothing more, however large the file. The highlighted record is in
// the file's buffer (with its joined records in theirs) after every move,
// so controls bound to those fields show it.
//
// Procedures with rules of their own derive and override the hooks; the
// window() description can take further controls before run().
#pragma once

#include "runtime/app/locator.h"
#include "runtime/app/page.h"
#include "runtime/app/record_list.h"
#include "runtime/app/relation_manager.h"
#include "runtime/app/resizer.h"
#include "runtime/app/view.h"
#include "runtime/ui/request.h"
#include "runtime/ui/window.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class QueryByExample;

class Browse {
 public:
  Browse(RelationManager& rm, std::string procedure, std::string title);
  virtual ~Browse();
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // ----------------------------------------------------------- description
  // A column showing a field of this file or of a joined file.
  Browse& column(std::string heading, int width, std::string_view picture, std::string field,
                 ui::Align align = ui::Align::Left);
  // A column of a value the procedure composes (from the buffers of the row).
  Browse& column(std::string heading, int width, std::string_view picture, std::function<std::string()> text,
                 ui::Align align = ui::Align::Left);
  // A group heading over `count` columns from column `first` (1-based).
  Browse& columnGroup(std::string heading, size_t first, size_t count);
  // A sort order: its tab's heading, the key ("" for record order), its
  // locator, the locator's entry control (none: keys typed in the list
  // only), the entry's label and picture.
  Browse& sortOrder(std::string tab, std::string_view key, Locator locator = Locator(), std::string entry = {},
                    std::string label = "Search for:", std::string_view picture = "@s40");
  // Each row also reads `other`'s record by `key` through the link fields
  // (this file's field, the other's field); a missing one leaves it clear.
  Browse& join(FileManager& other, std::string_view key, std::vector<std::pair<std::string, std::string>> links);
  // The update form: called with the insert, change or delete request.
  Browse& updateForm(std::function<void()> form);
  // Rows edited in the list, one cell after another (editRow()). With
  // `buttons`, Insert and Change do that and Delete asks and deletes: no
  // form; without, the buttons keep the form and the procedure calls
  // editRow() where it wants it (a double click, say).
  Browse& editInPlace(std::vector<std::string> fields, bool buttons = true);
  // A query-by-example button: its query becomes the filter "QBE".
  Browse& query(QueryByExample& q, std::string button = "?QUERY", std::string text = "&Query");
  Browse& rows(int n);           // rows per page (default 10)
  // Opens on the record whose key values the buffer holds when run() is
  // called (at or after them), not on the first: a pick list opening on
  // the value in hand.
  Browse& openAtBuffer(bool on = true);
  Browse& size(int w, int h);    // opening and smallest size; default from the columns
  Browse& help(std::string context);
  Browse& icon(std::string file);
  // The sheet's name (default ?CURRENTTAB); the list is ?BROWSE:1.
  Browse& sheet(std::string name);
  // The window description (built from the above at the first call); add
  // the procedure's own controls to it before run().
  ui::WindowDesc& window();
  FileView& view() { return list_.view(); }
  RecordList& list() { return list_; }

  // ------------------------------------------------------------------ run
  void run();

  // For hooks, while running.
  ui::Window& win() { return *win_; }
  Page& page() { return list_.page(); }
  Request request() const { return request_; }
  bool selecting() const { return request_ == Request::Select; }
  size_t order() const { return order_; }
  const std::string& listName() const { return list_.name(); }
  // Shows the page again from the top (after filters or limits changed).
  void reset();
  // Reads the page again around the highlighted record.
  void refresh();
  // Shows the record now in the buffer (at `position`), highlighted.
  void showRecord(int64_t position);

  // Calls the form (or edits in place) with a request, as the buttons do;
  // true when it completed.
  bool ask(Request r);
  // Edits the highlighted row in place (change) or a new one (insert),
  // whether or not the buttons do; true when a row was written.
  bool editRow(Request r);
  // Ends a select-mode browse with the highlighted record.
  void choose();

 protected:
  virtual void opened() {}
  // A row's record is in the buffer (its joins in theirs): compose values.
  virtual void rowLoaded() {}
  // The highlighted record is in the buffer, after every move.
  virtual void highlighted() {}
  // Before the standard handling; true when the procedure handled it.
  virtual bool takeEvent(const ui::Event&) { return false; }
  // Before the form primes an insert: link values go into the buffer (the
  // view's single-valued range limits are already there).
  virtual void beforeInsert() {}
  virtual void sortChanged() {}

 private:
  struct Order {
    std::string tab;
    std::string key;
    Locator locator;
    std::string entry;  // control name; "" none
    std::string label;
    std::string picture;
  };
  void build();
  void handle(const ui::Event& e);
  void setOrder(size_t i, bool keepRecord);
  void applyLocator();
  void locatorKey(int key);
  bool deleteInPlace();
  std::string* entryText(const std::string& control);
  void savePlace();
  size_t pageRows() const;

  RelationManager& rm_;
  FileManager& fm_;
  std::string procedure_, title_;
  RecordList list_;
  std::vector<Order> orders_;
  std::vector<int> eipFields_;
  bool eipButtons_ = true;
  std::vector<std::unique_ptr<std::string>> eipTexts_;
  QueryByExample* query_ = nullptr;
  std::string queryButton_, queryText_;
  int rows_ = 10;
  int width_ = 0, height_ = 0;
  std::string help_, icon_;
  std::string sheetName_ = "?CURRENTTAB";
  std::optional<ui::WindowDesc> desc_;
  std::map<std::string, std::unique_ptr<std::string>> entries_;  // locator entry texts by control

  ui::Window* win_ = nullptr;
  Resizer resizer_;
  Request request_ = Request::None;
  size_t order_ = 0;
  bool selected_ = false;
  bool openAtBuffer_ = false;
  std::string startBuffer_;
  bool closing_ = false;
};

}  // namespace rt
