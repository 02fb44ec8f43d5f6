/*
 * Runs the product form and the product browse, both working on the shared record PRO. The browse
 * is given UpdateProducts as its update form, so its buttons lead to the form, while a double
 * click edits the row in the list. Both windows show the picture of the product in PRO through
 * shownPicture, which turns a file that cannot be shown into an empty control. A picture chosen in
 * the form passes through storedPicture and a length check before it reaches PRO, and is displayed
 * from there.
 */
#include "invoice/products/products.h"

#include "invoice/data/files.h"
#include "invoice/products/picture.h"
#include "runtime/app/browse.h"
#include "runtime/app/form.h"
#include "runtime/ui/dialogs.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace inv {

namespace {

namespace ctl = rt::ui::ctl;
using rt::Request;

constexpr const char* kImage = "?IMAGE1";

// For a string of nothing but blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole
// string is erased.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A base class of the form rather than its members: bases are built in the order listed, so these
// values exist when the argument for rt::Form calls productWindow(*this).
struct PictureValues {
  rt::String<25> PictureName;  // LOC:PictureName
  std::string Chosen;          // the file dialog's result, whole
};

rt::ui::WindowDesc productWindow(PictureValues& v) {
  rt::ui::WindowDesc d("Update Products", rt::ui::WindowKind::MdiChild);
  d.help("~UpdateProducts").icon("FLOW04.ICO").size(281, 127).minSize(281, 127);
  (void)v;
  // Declared in the order that numbers ?PRO:PRODUCTSKU 4 ... ?CANCEL 22.
  auto tab = ctl::tab("General");
  // The sheet is 1, the tab 2 and this prompt 3, which makes the SKU entry 4. Keep the sequence of
  // the add() calls: the quantity in stock comes before its prompt, so the entry is 11 and the
  // prompt 12.
  tab.add(ctl::prompt("Product SKU:").at(8, 20, 60, 10))
      .add(ctl::entry("?PRO:PRODUCTSKU", "@s10", PRO.ProductSKU).at(72, 18, 48, 12).tip("User defined Product Number"))
      .add(ctl::prompt("Description:").at(8, 34, 60, 10))
      .add(ctl::entry("?PRO:DESCRIPTION", "@s35", PRO.Description).at(72, 32, 140, 12).tip("Enter Product's Description"))
      .add(ctl::prompt("Price:").at(8, 48, 60, 10))
      .add(ctl::entry("?PRO:PRICE", "@n$10.2B", PRO.Price).at(72, 46, 48, 12).tip("Enter Product's Price"))
      .add(ctl::prompt("Cost:").at(8, 62, 60, 10))
      .add(ctl::entry("?PRO:COST", "@n$10.2B", PRO.Cost).at(72, 60, 48, 12).tip("Enter product's cost"))
      .add(ctl::entry("?PRO:QUANTITYINSTOCK", "@n-10.2", PRO.QuantityInStock)
               .at(72, 74, 48, 12)
               .tip("Enter quantity of product in stock"))
      .add(ctl::prompt("Quantity In Stock:").at(8, 76, 62, 10))
      .add(ctl::prompt("Reorder Quantity:").at(8, 90, 62, 10))
      .add(ctl::entry("?PRO:REORDERQUANTITY", "@n9.2", PRO.ReorderQuantity)
               .at(72, 88, 48, 12)
               .tip("Enter product's quantity for re-order"))
      .add(ctl::prompt("Picture File:").at(8, 104, 60, 10))
      .add(ctl::entry("?PRO:PICTUREFILE", "@s64", PRO.PictureFile).at(72, 102, 140, 12).tip("Path of graphic file"))
      .add(ctl::button("?LOOKUPFILE", "Select Image").at(216, 100, 56, 14).tip("Insert or Change Image"));
  tab.add(ctl::group("").at(216, 18, 56, 78).add(ctl::image("").named(kImage).at(218, 24, 52, 70)));
  d.add(ctl::sheet("?CURRENTTAB").at(2, 2, 277, 118).add(std::move(tab)));
  d.add(ctl::button("?OK", "OK").defaultButton().icon("DISK12.ICO").at(134, 122, 44, 14).tip("Save record and exit "))
      .add(ctl::button("?HELP", "Help").standard(rt::ui::StdAction::Help).at(182, 122, 44, 14))
      .add(ctl::button("?CANCEL", "Cancel").cancelButton().at(230, 122, 44, 14).tip("Cancel changes and exit"));
  // The buttons reach down to 122 + 14 = 136, so the window opens 140 high.
  d.size(281, 140);
  return d;
}

class ProductForm : private PictureValues, public rt::Form {
 public:
  ProductForm() : rt::Form(productsRel(), "UpdateProducts", productWindow(*this)) { askAddAnother(); }

 protected:
  std::string title(Request r) const override {
    if (r == Request::Insert) return "Record Will Be Added  (New)";
    if (r == Request::Change) return "Record Will Be Changed  (" + trimmed(PRO.Description.str()) + ")";
    return "View Record";
  }

  void opened() override {
    static_cast<PictureValues&>(*this) = PictureValues{};
    showPicture();
  }
  // Without an open window there is no control to set, and opened() shows the picture later. With
  // one, the image must change along with the record.
  void primed() override {
    if (windowOpen()) showPicture();
  }

  bool takeEvent(const rt::ui::Event& e) override {
    if (!e.accepted("?LOOKUPFILE")) return false;
    selectImage();
    return true;
  }

  // The image follows a path typed by hand, except while all fields are being accepted together. A
  // path that shows no picture is still accepted, since the answer is Benign either way.
  rt::Level fieldAccepted(int control) override {
    if (control == win().number("?PRO:PICTUREFILE") && !acceptingAll()) showPicture();
    return rt::Level::Benign;
  }

 private:
  void showPicture() { win().setText(kImage, shownPicture(PRO.PictureFile.str())); }

  // PRO is written only after the dialog was confirmed and the path found to fit, so both early
  // returns keep the old picture.
  void selectImage() {
    Chosen = PRO.PictureFile.str();
    if (!rt::ui::openFile("Locate and Select Product Image File",
                          "GIF Images|*.GIF;*.gif|BMP Images|*.BMP;*.bmp|PNG Images|*.PNG;*.png", Chosen))
      return;
    StoredPicture p = storedPicture(Chosen, std::filesystem::current_path());
    // A path cut to the field would name another file: the picture stays
    // as it was.
    if (p.file.size() > PRO.PictureFile.size()) {
      rt::ui::message("The path of this picture is longer than the " + std::to_string(PRO.PictureFile.size()) +
                          " characters a product keeps:|" + p.file,
                      "Select Image", rt::ui::Icon::Exclamation);
      return;
    }
    PictureName = p.name;
    PRO.PictureFile = p.file;
    // Brings the new path into its entry. The image is not bound to PRO and has to be set
    // separately.
    win().display();
    showPicture();
  }
};

class ProductBrowse : public rt::Browse {
 public:
  using rt::Browse::Browse;

 protected:
  void opened() override {
    open_ = true;
    highlighted();
  }
  // Does nothing until open_ is set, because win() is needed here; opened() sets it and then calls
  // this for the row already highlighted.
  void highlighted() override {
    if (open_) win().setText(kImage, shownPicture(PRO.PictureFile.str()));
  }
  bool takeEvent(const rt::ui::Event& e) override {
    // A double click on a row edits it in the list; the buttons keep the form.
    if (e.kind != rt::ui::EventKind::DoubleClick || e.control != win().number(listName())) return false;
    // The event counts rows from 1, the page from 0: value 1 selects index 0. A double click
    // outside the rows is taken and does nothing.
    if (e.value < 1 || size_t(e.value) > page().size()) return true;
    page().select(size_t(e.value - 1));
    list().show();
    editRow(Request::Change);
    return true;
  }

 private:
  bool open_ = false;
};

}  // namespace

void UpdateProducts() {
  ProductForm f;
  f.run();
}

void BrowseProducts() {
  using K = rt::Locator::Kind;
  ProductBrowse b(productsRel(), "BrowseProducts", "Browse Products ");
  // The first sortOrder call makes the first tab, so description order comes up first and SKU
  // order is tab 2.
  b.column("Description", 93, "@s35", "PRO:Description")
      .column("Product SKU", 45, "@s10", "PRO:ProductSKU")
      .column("Price", 37, "@n$10.2B", "PRO:Price", rt::ui::Align::Right)
      .column("Quantity In Stock", 58, "@n-10.2B", "PRO:QuantityInStock", rt::ui::Align::Right)
      .sortOrder("Description", "PRO:KeyDescription", rt::Locator(K::Filter), "?PRO:DESCRIPTION",
                 "Filter Locator: Description", "@s35")
      .sortOrder("ProductSKU", "PRO:KeyProductSKU", rt::Locator(K::Incremental, true), "?PRO:PRODUCTSKU",
                 "Incremental Locator: Product SKU", "@s10")
      .updateForm(UpdateProducts)
      .editInPlace({"PRO:Description", "PRO:Price", "PRO:QuantityInStock"}, false)
      .help("~BrowseProducts")
      .icon("FLOW04.ICO")
      .size(300, 180);
  // The picture stands right of the sheet and the list, and moves with
  // their right edge when they widen.
  rt::ui::WindowDesc& d = b.window();
  d.add(ctl::group("").at(300, 20, 98, 120).add(ctl::image("").named(kImage).at(302, 26, 94, 110)));
  // The picture's group ends at 300 + 98 = 398. The width of 403 is also the minimum, so the
  // window cannot be narrowed over it.
  d.rect.w = d.minW = 403;
  for (auto& c : d.controls)
    if (rt::ui::sameName(c.name, "?CLOSE")) c.text = "Exit Browse", c.icon("EXITS.ICO"), c.rect.w = 62;
    else if (rt::ui::sameName(c.name, "?HELP")) c.tipText = "Get Help", c.rect.x += 18;
  // Room for the locators' labels.
  for (auto& tab : d.find("?CURRENTTAB")->children)
    for (auto& c : tab.children)
      if (c.kind == rt::ui::ControlKind::Prompt) c.rect.w = 110;
      else if (c.kind == rt::ui::ControlKind::Entry) c.rect.x = 120, c.rect.w = std::min(c.rect.w, 170);
  // Comes last, since the columns, sort orders and window changes above must be in place before
  // the window opens.
  b.run();
}

}  // namespace inv
