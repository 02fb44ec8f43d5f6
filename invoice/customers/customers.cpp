/*
 * Builds the customer windows: a browse over the customers with four sort orders, and a form that
 * edits one customer. Both work on the shared record buffer CUS, so the address shown below the
 * list is that of the record loaded last. The browse names UpdateCustomers as its update form and
 * opens the orders from a button. The combined city line lives in GLOT.CusCSZ and has to be
 * composed again whenever another customer comes into CUS.
 */
#include "invoice/customers/customers.h"

#include "invoice/data/files.h"
#include "invoice/orders/orders.h"
#include "runtime/app/browse.h"
#include "runtime/app/form.h"

#include <string>

namespace inv {

namespace {

namespace ctl = rt::ui::ctl;
using rt::Level;
using rt::Locator;
using rt::Request;
using rt::ui::Align;

Locator filter() { return Locator(Locator::Kind::Filter); }

class CustomerBrowse : public rt::Browse {
 public:
  CustomerBrowse() : rt::Browse(customersRel(), "BrowseCustomers", "Browse Customers") {
    column("First Name", 63, "@s20", "CUS:FirstName")
        .column("MI", 14, "@s1", "CUS:MI", Align::Center)
        .column("Last Name", 63, "@s25", "CUS:LastName")
        .column("Company", 71, "@s20", "CUS:Company")
        .column("State", 22, "@s2", "CUS:State", Align::Center)
        .column("Zip Code", 80, "@K#####|-####KB", "CUS:ZipCode")
        .sortOrder("FullName", "CUS:KeyFullName", filter(), "?CUS:LASTNAME", "Locator: Lastname", "@s25")
        .sortOrder("Company", "CUS:KeyCompany", filter(), "?CUS:COMPANY", "Locator: Company", "@s20")
        .sortOrder("ZipCode", "CUS:KeyZipCode", filter(), "?CUS:ZIPCODE", "Locator:  Zipcode", "@s10")
        .sortOrder("State", "CUS:StateKey", filter(), "?CUS:STATE", "Locator: State", "@s2")
        .updateForm(UpdateCustomers)
        .help("~BrowseCustomers")
        .icon("CUSTOMER.ICO");
    rt::ui::WindowDesc& d = window();
    d.find("?CLOSE")->tip("Exit browse").icon("EXITS.ICO");
    // The address block and the door to the orders, under the buttons.
    const int y = d.rect.h - 2;
    // Positions count from the old bottom edge: with a height of 150, y is 148, the group ends at
    // 206 and the window grows to 212, which leaves 6 units below the group.
    d.add(ctl::group("Customer's Address").at(8, y, 200, 58));
    d.add(ctl::string("?CUS:ADDRESS1", "@s35", CUS.Address1).at(14, y + 10, 150, 10));
    d.add(ctl::string("?CUS:ADDRESS2", "@s35", CUS.Address2).at(14, y + 20, 150, 10));
    d.add(ctl::string("?GLOT:CUSCSZ", "@s40", GLOT.CusCSZ).at(14, y + 30, 180, 10));
    d.add(ctl::prompt("Phone Number:").at(14, y + 42, 58, 10));
    d.add(ctl::string("?CUS:PHONENUMBER", "@P(###) ###-####PB", CUS.PhoneNumber).at(74, y + 42, 80, 10));
    d.add(ctl::button("?BOBUTTON", "Orders")
              .at(216, y + 6, 50, 14)
              .tip("Browse the selected Customer's Orders")
              .icon("NOTE14.ICO"));
    d.rect.h += 62;
    d.minW = std::max(d.minW, 315);
    // Must follow the growth above: the minimum height is taken from the enlarged window, so it
    // leaves room for the address block.
    d.minH = std::max(d.rect.h, 209);
    d.rect.w = std::max(d.rect.w, 315);
  }

 protected:
  void rowLoaded() override { composeCusCSZ(); }
  // Composes before displaying, since the window shows GLOT.CusCSZ and would otherwise still have
  // the previous customer's city line.
  void highlighted() override {
    composeCusCSZ();
    win().display();
  }
  bool takeEvent(const rt::ui::Event& e) override {
    // Other events are left unhandled; a press on the button counts as handled even when no row is
    // highlighted or its record cannot be loaded, and then nothing opens.
    if (!e.accepted("?BOBUTTON")) return false;
    // The orders of the customer highlighted now.
    if (!page().current() || !list().loadCurrent()) return true;
    BrowseOrders();
    refresh();
    return true;
  }
};

rt::ui::ControlDesc entry(const char* name, const char* picture, rt::ui::Binding b, const char* tipText, int x, int y,
                          int w) {
  return ctl::entry(name, picture, b).at(x, y, w, 12).tip(tipText);
}

rt::ui::WindowDesc customerWindow() {
  rt::ui::WindowDesc d("Update Customers", rt::ui::WindowKind::MdiChild);
  d.help("~UpdateCustomers").icon("CUSTOMER.ICO").resizable().minSize(214, 188);
  // Declared so that the controls are numbered as the form's description
  // numbers them: ?CUS:COMPANY 4 ... ?CANCEL 29.
  auto tab = ctl::tab("General");
  const int px = 10, ex = 62;
  int y = 20;
  // The arguments are evaluated before the body runs, so an entry gets the same y as its row and
  // only then does y move on: Company has its entry at 20 and its prompt at 22, and First Name
  // starts at 35.
  auto row = [&](const char* prompt, rt::ui::ControlDesc e) {
    tab.add(ctl::prompt(prompt).at(px, y + 2, 50, 10));
    tab.add(std::move(e));
    y += 15;
  };
  row("&Company:", entry("?CUS:COMPANY", "@s20", CUS.Company, "Enter the customer's company", ex, y, 84));
  row("&First Name:", entry("?CUS:FIRSTNAME", "@s20", CUS.FirstName, "Enter the first name of customer", ex, y, 84));
  row("MI:", entry("?CUS:MI", "@s1", CUS.MI, "Enter the middle initial of customer", ex, y, 12));
  row(" &Last Name:", entry("?CUS:LASTNAME", "@s25", CUS.LastName, "Enter the last name of customer", ex, y, 104));
  row("&Address1:", entry("?CUS:ADDRESS1", "@s35", CUS.Address1, "Enter the first line address of customer", ex, y, 144));
  row("Address2:",
      entry("?CUS:ADDRESS2", "@s35", CUS.Address2, "Enter the second line address of customer if any", ex, y, 144));
  row("&City:", entry("?CUS:CITY", "@s25", CUS.City, "Enter  city of customer", ex, y, 104));
  row("&State:", entry("?CUS:STATE", "@s2", CUS.State, "Enter state of customer", ex, y, 16));
  row(" &Zip Code:", entry("?CUS:ZIPCODE", "@K#####|-####KB", CUS.ZipCode, "Enter zipcode of customer", ex, y, 48));
  row("Phone Number:",
      entry("?CUS:PHONENUMBER", "@P(###) ###-####PB", CUS.PhoneNumber, "Customer's phone number", ex, y, 60));
  row("Extension:", entry("?CUS:EXTENSION", "@P<<<#PB", CUS.Extension, "Enter customer's phone extension", ex, y, 24));
  row("Phone Type:", ctl::dropList("?CUS:PHONETYPE", CUS.PhoneType)
                         .rows({"Home", "Work", "Cellular", "Pager", "Fax", "Other"})
                         .at(ex, y, 60, 60)
                         .tip("Enter customer's phone type"));
  // Twelve rows of 15 units take y from 20 to 200, so the sheet is 204 high and ends at 208, the
  // buttons sit at 214 and the window is 236 high. The tab is moved away here, so rows have to be
  // added above this line.
  d.add(ctl::sheet("?CURRENTTAB").at(4, 4, 214, y + 4).add(std::move(tab)));
  const int by = y + 14;
  d.add(ctl::button("?OK", "OK").defaultButton().icon("DISK12.ICO").at(76, by, 44, 14).tip("Save recod and Exit"))
      .add(ctl::button("?HELP", "Help").standard(rt::ui::StdAction::Help).at(124, by, 44, 14).tip("Get Help"))
      .add(ctl::button("?CANCEL", "Cancel").cancelButton().at(172, by, 44, 14).tip("Cancels change and Exit"));
  d.size(222, by + 22);
  return d;
}

class CustomerForm : public rt::Form {
 public:
  CustomerForm() : rt::Form(customersRel(), "UpdateCustomers", customerWindow()) {
    titles("Adding a Customers Record", "Changing a Customers Record");
    askAddAnother();
  }

 protected:
  // Only the state has extra handling here. pickState may replace the typed code with one chosen
  // from the list, so the window is displayed again before the field's check runs on the new
  // value.
  Level fieldAccepted(int control) override {
    if (control != win().number("?CUS:STATE")) return Level::Benign;
    if (!pickState(CUS.State)) return Level::Notify;  // the focus stays on the state
    win().display();
    return checkField(control);
  }
};

}  // namespace

// The separators go in whatever the fields hold, so a customer without a city gets a line starting
// with the comma. It reads CUS, so the customer has to be loaded first.
void composeCusCSZ() {
  GLOT.CusCSZ = CUS.City.str() + ",  " + std::string(CUS.State.raw()) + "   " + CUS.ZipCode.str();
}

void BrowseCustomers() {
  CustomerBrowse b;
  b.run();
}

void UpdateCustomers() {
  CustomerForm f;
  f.run();
}

}  // namespace inv
