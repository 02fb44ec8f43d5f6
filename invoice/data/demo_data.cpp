/*
 * Fills the empty files with a repeatable set of states, customers, products, orders and stock
 * movements, dated back from today. Loader::run() opens the files, refuses if one of them holds
 * records, and writes everything in a single transaction that is rolled back on failure. The steps
 * run in a fixed order, because orders refer to customers and products by number, and those
 * numbers are taken to be the table positions plus one. stock_ carries the running stock from
 * products() through history() to storeStock(), which writes the final figures. The outcome comes
 * back in a DemoResult, with either counts or the reason for refusing.
 */
#include "invoice/data/demo_data.h"

#include "invoice/data/files.h"
#include "invoice/data/line_amounts.h"
#include "runtime/core/datetime.h"
#include "runtime/files/errors.h"
#include "runtime/files/file.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

namespace inv {

namespace {

namespace fs = std::filesystem;
using rt::Dec;
using rt::Level;

// Code and name for the 50 states and the District of Columbia. Each state used in kPlaces has its
// row here, so customers and shipments refer to states that exist.
const char* const kStates[][2] = {
    {"AL", "Alabama"}, {"AK", "Alaska"}, {"AZ", "Arizona"}, {"AR", "Arkansas"}, {"CA", "California"},
    {"CO", "Colorado"}, {"CT", "Connecticut"}, {"DE", "Delaware"}, {"DC", "District of Columbia"},
    {"FL", "Florida"}, {"GA", "Georgia"}, {"HI", "Hawaii"}, {"ID", "Idaho"}, {"IL", "Illinois"},
    {"IN", "Indiana"}, {"IA", "Iowa"}, {"KS", "Kansas"}, {"KY", "Kentucky"}, {"LA", "Louisiana"},
    {"ME", "Maine"}, {"MD", "Maryland"}, {"MA", "Massachusetts"}, {"MI", "Michigan"}, {"MN", "Minnesota"},
    {"MS", "Mississippi"}, {"MO", "Missouri"}, {"MT", "Montana"}, {"NE", "Nebraska"}, {"NV", "Nevada"},
    {"NH", "New Hampshire"}, {"NJ", "New Jersey"}, {"NM", "New Mexico"}, {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"}, {"OK", "Oklahoma"}, {"OR", "Oregon"},
    {"PA", "Pennsylvania"}, {"RI", "Rhode Island"}, {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"}, {"TX", "Texas"}, {"UT", "Utah"}, {"VT", "Vermont"}, {"VA", "Virginia"},
    {"WA", "Washington"}, {"WV", "West Virginia"}, {"WI", "Wisconsin"}, {"WY", "Wyoming"},
};

// area is the three-digit start of the phone number. The table is used in rotation: with 20 places
// and 40 customers each place serves two, for instance customers 1 and 21.
struct Place {
  const char *city, *state, *zip, *area;
};
// Half the customers live in Florida, where the seller is.
const Place kPlaces[] = {
    {"Tampa", "FL", "33602", "813"},        {"Orlando", "FL", "32801", "407"},
    {"Miami", "FL", "33130", "305"},        {"Sarasota", "FL", "34236", "941"},
    {"Gainesville", "FL", "32601", "352"},  {"Pensacola", "FL", "32502", "850"},
    {"Naples", "FL", "34102", "239"},       {"Ocala", "FL", "34471", "352"},
    {"Clearwater", "FL", "33755", "727"},   {"Daytona Beach", "FL", "32114", "386"},
    {"Atlanta", "GA", "30303", "404"},      {"Savannah", "GA", "31401", "912"},
    {"Mobile", "AL", "36602", "251"},       {"Charleston", "SC", "29401", "843"},
    {"Raleigh", "NC", "27601", "919"},      {"Nashville", "TN", "37203", "615"},
    {"Austin", "TX", "78701", "512"},       {"Houston", "TX", "77002", "713"},
    {"Denver", "CO", "80202", "303"},       {"Portland", "OR", "97204", "503"},
};

// Missing values are empty strings, never null: orders() reads the first character of mi without a
// check.
struct Person {
  const char *first, *mi, *last, *company, *street;
};
// The position counts: the row at index i becomes customer i + 1, and orders() goes back from the
// number to the row for names and addresses.
const Person kPeople[] = {
    {"Maria", "L", "Alvarez", "Bayside Marine", "410 Harbor Way"},
    {"James", "T", "Brennan", "", "27 Palmetto Street"},
    {"Aisha", "", "Carter", "Carter Roofing", "1800 Gulf Boulevard"},
    {"Daniel", "R", "Dubois", "", "55 Orange Grove Road"},
    {"Emily", "J", "Eckert", "Sunrise Bakery", "903 Main Street"},
    {"Frank", "", "Fowler", "Fowler Hardware", "12 Mill Lane"},
    {"Grace", "M", "Gallagher", "", "781 Cypress Avenue"},
    {"Hector", "A", "Herrera", "Herrera Landscaping", "3300 Ridge Road"},
    {"Irene", "", "Ivanova", "", "64 Magnolia Court"},
    {"Jonah", "P", "Jensen", "Jensen Boatworks", "2 Dock Street"},
    {"Keiko", "", "Kimura", "Lotus Tea House", "118 Pine Street"},
    {"Luis", "E", "Lopez", "", "4501 Sand Dollar Drive"},
    {"Megan", "K", "McAllister", "McAllister Painting", "77 Lakeview Terrace"},
    {"Nathan", "", "Nakamura", "", "909 Coral Way"},
    {"Olivia", "S", "O'Neill", "Harborview Inn", "15 Bay Street"},
    {"Pedro", "", "Pereira", "", "620 Seagrape Lane"},
    {"Quinn", "D", "Quarles", "Quarles Electric", "88 Commerce Park"},
    {"Rosa", "", "Ramirez", "", "3 Hibiscus Circle"},
    {"Samuel", "B", "Stein", "Stein Plumbing", "2400 Industrial Blvd"},
    {"Tara", "", "Thompson", "", "51 Willow Bend"},
    {"Umar", "F", "Usman", "Usman Auto Care", "700 Route 9"},
    {"Valerie", "", "Vance", "", "16 Heron Point"},
    {"Walter", "G", "Whitfield", "Whitfield Farms", "Rural Route 4"},
    {"Ximena", "", "Xavier", "", "932 Sunset Avenue"},
    {"Yusuf", "H", "Yilmaz", "Anchor Cafe", "5 Pier Plaza"},
    {"Zoe", "", "Zimmerman", "", "1414 Lighthouse Road"},
    {"Aaron", "C", "Abbott", "Abbott Builders", "300 Granite Way"},
    {"Bianca", "", "Bianchi", "", "42 Vine Street"},
    {"Caleb", "N", "Coleman", "Coleman Fencing", "86 Post Road"},
    {"Diana", "", "Delgado", "", "5150 Tamarind Drive"},
    {"Ethan", "W", "Ellis", "Ellis Outfitters", "9 Trailhead Lane"},
    {"Fatima", "", "Farouk", "", "270 Jasmine Way"},
    {"George", "O", "Greene", "Greene Nursery", "1200 Garden Road"},
    {"Hannah", "", "Holt", "", "38 Sparrow Street"},
    {"Isaac", "V", "Ingram", "Ingram Machine Shop", "444 Foundry Street"},
    {"Julia", "", "Jimenez", "", "17 Canal Street"},
    {"Kevin", "Y", "Kowalski", "Kowalski Deli", "601 Market Square"},
    {"Laura", "", "Lindqvist", "", "73 Birch Hollow"},
    {"Marcus", "Q", "Moreau", "Moreau Upholstery", "250 Loom Street"},
    {"Nina", "", "Novak", "", "8 Meadow Lane"},
};
constexpr int kCustomers = int(std::size(kPeople));
// The last three customers have placed no order yet (they can be deleted).
constexpr int kCustomersWithOrders = kCustomers - 3;
// Has to be at least kCustomersWithOrders (37), or some of those customers would be left without
// an order.
constexpr int kOrders = 100;
// These are values offered by the customer form's list. Work stands twice, so it comes up in two
// of every seven customers.
const char* const kPhoneTypes[] = {"Work", "Home", "Cellular", "Work", "Fax", "Other", "Pager"};

// Stock from none (every line back-ordered) over a few (soon short) to
// several thousand.
const std::vector<DemoProduct> kProducts = {
    {"HW-1001", "Claw Hammer 16 oz", "14.95", "7.20", 120, 24, "hammer.gif"},
    {"HW-1002", "Hex Bolts 1/4 in, box of 50", "8.49", "3.10", 2400, 400, "bolts.bmp"},
    {"HW-1003", "Brass Desk Lamp", "39.00", "18.75", 6, 4, "lamp.gif"},
    {"HW-1004", "Exterior Paint, 1 gallon", "27.99", "13.40", 260, 40, "paint.bmp"},
    {"HW-1005", "Leather Work Gloves", "12.50", "5.25", 0, 30, "gloves.gif"},
    {"HW-1006", "Manila Rope 50 ft", "19.95", "8.90", 45, 10, "rope.bmp"},
    {"HW-1007", "Wood Screws #8, box of 100", "5.75", "1.90", 5200, 800, ""},
    {"HW-1008", "Adjustable Wrench 10 in", "17.25", "8.10", 75, 15, ""},
    {"HW-1009", "Tape Measure 25 ft", "9.99", "4.05", 140, 30, ""},
    {"HW-1010", "Cordless Drill 18 V", "89.00", "52.00", 12, 6, ""},
    {"HW-1011", "Drill Bit Set, 21 pieces", "24.50", "11.00", 3, 5, ""},
    {"HW-1012", "Safety Glasses", "6.95", "2.40", 600, 100, ""},
    {"HW-1013", "Extension Cord 25 ft", "15.99", "7.60", 90, 20, ""},
    {"HW-1014", "LED Flashlight", "11.49", "4.80", 210, 40, ""},
    {"HW-1015", "Duct Tape, silver", "4.99", "1.75", 1500, 200, ""},
    {"HW-1016", "Garden Hose 75 ft", "34.95", "17.30", 0, 12, ""},
    {"HW-1017", "Pruning Shears", "16.75", "7.45", 55, 12, ""},
    {"HW-1018", "Wheelbarrow, steel", "119.00", "71.50", 4, 2, ""},
    {"HW-1019", "Paint Brush Set", "13.25", "5.60", 180, 30, ""},
    {"HW-1020", "Ladder 6 ft, aluminum", "79.95", "44.00", 10, 3, ""},
    {"HW-1021", "Padlock, keyed alike", "9.25", "3.95", 320, 50, ""},
    {"HW-1022", "Utility Knife", "7.49", "2.60", 410, 60, ""},
    {"HW-1023", "Sandpaper Assortment", "6.25", "2.10", 950, 150, ""},
    {"HW-1024", "Caulk Gun", "8.99", "3.70", 85, 15, ""},
    {"HW-1025", "Silicone Caulk, clear", "5.49", "2.05", 1200, 200, ""},
    {"HW-1026", "Level 24 in", "21.95", "9.80", 40, 8, ""},
    {"HW-1027", "Wire Cutters", "12.95", "5.10", 65, 12, ""},
    {"HW-1028", "Work Bench Vise", "64.50", "33.25", 2, 2, ""},
    {"HW-1029", "Nails 2 in, 5 lb box", "11.75", "4.95", 3100, 500, ""},
    {"HW-1030", "Shop Vacuum 5 gal", "99.00", "58.00", 8, 3, ""},
};

// A small deterministic generator: the same data on every machine.
struct Dice {
  // The fixed seed makes each run roll the same numbers. An extra roll anywhere shifts all the
  // later ones and so changes the data that follows.
  uint32_t s = 18;
  // Gives 0 to n - 1, and n must be above 0. The first step gives s = 2683417571, which shifted is
  // 10482099, so the first roll(4) is 3.
  int roll(int n) {
    // Unsigned arithmetic wraps at 32 bits by definition, which the sequence relies on; a signed
    // type would overflow here.
    s = s * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so the lowest eight are dropped
    // before the remainder is taken.
    return int((s >> 8) % uint32_t(n));
  }
};

// A percentage by state, 0 for a state without an entry. The nine states in kPlaces are all
// listed. The rates are kept as text, so 4.75 reaches Dec without passing through a binary
// fraction.
Dec taxRateOf(std::string_view state) {
  static const std::map<std::string_view, const char*> rates = {
      {"FL", "6"}, {"GA", "4"}, {"AL", "4"}, {"SC", "6"}, {"NC", "4.75"},
      {"TN", "7"}, {"TX", "6.25"}, {"CO", "2.9"}, {"OR", "0"},
  };
  auto it = rates.find(state);
  return it == rates.end() ? Dec(0) : Dec::parse(it->second);
}

bool ok(Level l) { return l == Level::Benign; }

// Good for one load: run() adds to counts and stock that start empty with the object, and
// loadDemoData() makes a new one for each call.
class Loader {
 public:
  explicit Loader(std::string pictures) : pictures_(std::move(pictures)) {}

  DemoResult run();

 private:
  bool states();
  bool companyRecord();
  bool customers();
  bool products();
  bool orders();
  bool history(int64_t day, int product, Dec qty, const char* type, const char* note, bool withCost);
  bool storeStock();

  std::string pictures_;
  DemoResult r_;
  Dice dice_;
  std::vector<Dec> stock_;  // by product number - 1, as order entry leaves it
};

bool Loader::states() {
  for (auto& s : kStates) {
    STA = {};
    STA.StateCode = s[0];
    STA.Name = s[1];
    // The inv:: is needed because the member function of the same name hides the accessor of the
    // file.
    if (!ok(inv::states().insert())) return false;
    ++r_.counts.states;
  }
  return true;
}

bool Loader::companyRecord() {
  COM = {};
  COM.Name = "Harbor Point Supply";
  COM.Address = "1200 Bayshore Drive";
  COM.City = "Tampa";
  COM.State = "FL";
  COM.ZipCode = "33606";
  COM.Phone = "8135550100";
  if (!ok(company().insert())) return false;
  r_.counts.company = 1;
  return true;
}

bool Loader::customers() {
  for (int i = 0; i < kCustomers; ++i) {
    const Person& p = kPeople[i];
    const Place& at = kPlaces[i % std::size(kPlaces)];
    // prime() readies the new record, so it comes before the fields are filled in. Its number has
    // to come out as i + 1, which orders() depends on.
    if (!ok(inv::customers().prime())) return false;
    CUS.FirstName = p.first;
    CUS.MI = p.mi;
    CUS.LastName = p.last;
    CUS.Company = p.company;
    CUS.Address1 = p.street;
    // One customer in six gets a second address line: index 2 becomes "Suite 114". orders()
    // repeats this formula for the shipping address, so the two must change together.
    if (i % 6 == 2) CUS.Address2 = "Suite " + std::to_string(100 + i * 7);
    CUS.City = at.city;
    CUS.State = at.state;
    // Every fifth customer has the long form: index 5 gives "32502-1185". The added part stays
    // four digits, as it ends at 1000 + 35 * 37 = 2295.
    CUS.ZipCode = i % 5 == 0 ? std::string(at.zip) + "-" + std::to_string(1000 + i * 37) : std::string(at.zip);
    // The remainder applies to i * 113 alone, so the last part lies between 1000 and 9999 and the
    // number has ten digits: index 1 gives 4075551113.
    CUS.PhoneNumber = std::string(at.area) + "555" + std::to_string(1000 + i * 113 % 9000);
    CUS.PhoneType = kPhoneTypes[i % std::size(kPhoneTypes)];
    // Only a work phone gets an extension, and only at every third index: index 0 gets 10 and
    // index 3 gets 13.
    if (CUS.PhoneType == "Work" && i % 3 == 0) CUS.Extension = std::to_string(10 + i);
    if (!ok(inv::customers().insert())) return false;
    ++r_.counts.customers;
  }
  return true;
}

bool Loader::products() {
  std::error_code ec;
  // The error code versions of these calls report trouble without throwing. A missing folder or a
  // failed copy only leaves a product without its picture; the load goes on.
  bool havePictures = !pictures_.empty() && fs::is_directory(pictures_, ec);
  if (havePictures) fs::create_directories("pictures", ec);
  for (const DemoProduct& d : kProducts) {
    if (!ok(inv::products().prime())) return false;
    PRO.ProductSKU = d.sku;
    PRO.Description = d.description;
    PRO.Price = Dec::parse(d.price);
    PRO.Cost = Dec::parse(d.cost);
    PRO.QuantityInStock = d.startingStock;
    PRO.ReorderQuantity = d.reorder;
    if (*d.picture && havePictures) {
      fs::path from = fs::path(pictures_) / d.picture, to = fs::path("pictures") / d.picture;
      if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        // Stored relative to the working directory and with forward slashes, as in
        // "pictures/hammer.gif".
        PRO.PictureFile = to.generic_string();
        ++r_.counts.pictures;
      }
    }
    // Pushed in table order, so that product n is found at index n - 1. Orders lower this figure,
    // not the record, until storeStock() runs.
    stock_.push_back(Dec(d.startingStock));
    if (!ok(inv::products().insert())) return false;
    ++r_.counts.products;
  }
  return true;
}

// Writes one stock movement and applies it to stock_, so both always carry the same signed
// quantity: a sale passes a minus, a return to stock a plus. product counts from 1. Without
// withCost the cost stays as prime() left it.
bool Loader::history(int64_t day, int product, Dec qty, const char* type, const char* note, bool withCost) {
  if (!ok(invHist().prime())) return false;
  INV.Date = day;
  INV.TransType = type;
  INV.ProductNumber = product;
  INV.Quantity = qty;
  if (withCost) INV.Cost = Dec::parse(kProducts[size_t(product - 1)].cost);
  INV.Notes = note;
  if (!ok(invHist().insert())) return false;
  // Only after the insert has succeeded, so the running stock never counts a movement that was not
  // written.
  stock_[size_t(product - 1)] += qty;
  ++r_.counts.history;
  return true;
}

bool Loader::orders() {
  const int64_t today = rt::today();
  // For the first 37 orders (o * 7) % 37 takes each value from 0 to 36 once, as 7 and 37 share no
  // factor. The customers come out as 1, 8, 15, 22, 29, 36, 6 and so on.
  for (int o = 0; o < kOrders; ++o) {
    // Every customer with orders has at least one; then at random. Dates
    // run from about four months ago to today, in invoice order.
    int cust = o < kCustomersWithOrders ? 1 + (o * 7) % kCustomersWithOrders : 1 + dice_.roll(kCustomersWithOrders);
    // Whole-number division: the first order is 99 * 6 / 5 = 118 days old and the last is from
    // today. The age never rises with o, so dates never run backwards.
    int64_t day = today - (kOrders - 1 - o) * 6 / 5;
    const Person& p = kPeople[cust - 1];
    const Place& home = kPlaces[(cust - 1) % std::size(kPlaces)];
    ORD = {};
    // Set after the clearing and before prime(), so that prime() finds the customer in the buffer.
    // The order lines do the same with customer and order number.
    ORD.CustNumber = cust;
    if (!ok(inv::orders().prime())) return false;
    ORD.OrderDate = day;
    // Without a middle initial both its blank and its full stop drop out, leaving a single space
    // between the names.
    std::string name = std::string(p.first) + (*p.mi ? std::string(" ") + p.mi + "." : "") + " " + p.last;
    ORD.SameName = 1;
    ORD.ShipToName = name;
    const Place* ship = &home;
    // One order in seven. The place lies six further on in the table than the customer's own, so
    // it always differs: order index 3 is for customer 22 of Orlando and ships to Ocala.
    if (o % 7 == 3) {
      // Shipped elsewhere: to the customer's other site.
      ship = &kPlaces[(cust + 5) % std::size(kPlaces)];
      ORD.SameAdd = 0;
      ORD.ShipAddress1 = std::to_string(100 + o) + " Warehouse Row";
    } else {
      ORD.SameAdd = 1;
      ORD.ShipAddress1 = p.street;
      // The test and number from customers(), with cust - 1 as the index, so the suite equals the
      // one on the customer's record.
      if ((cust - 1) % 6 == 2) ORD.ShipAddress2 = "Suite " + std::to_string(100 + (cust - 1) * 7);
    }
    ORD.ShipCity = ship->city;
    ORD.ShipState = ship->state;
    ORD.ShipZip = ship->zip;
    // An age of exactly 10 days still counts as open. With the dates above the last ten orders,
    // indexes 90 to 99, stay unshipped.
    ORD.OrderShipped = today - day > 10 ? 1 : 0;
    // The first note wins where both patterns meet, as at index 58.
    if (o % 9 == 4) ORD.OrderNote = "Call before delivery";
    else if (o % 13 == 6) ORD.OrderNote = "Leave at the loading dock";
    if (!ok(inv::orders().insert())) return false;
    ++r_.counts.orders;

    // Taken from the state shipped to, which for orders sent elsewhere may not be the customer's
    // own.
    const Dec tax = taxRateOf(ship->state);
    int lines = 1 + dice_.roll(4);
    for (int l = 0; l < lines; ++l) {
      int product = 1 + dice_.roll(int(kProducts.size()));
      const DemoProduct& d = kProducts[size_t(product - 1)];
      // Products that start above 1000 sell in lots of up to 60, others up to 6, so both kinds can
      // run down visibly.
      int qty = 1 + dice_.roll(d.startingStock > 1000 ? 60 : 6);
      // As the line form does: out of stock or short is back-ordered and
      // moves no stock; otherwise the sale lowers it.
      Dec& stock = stock_[size_t(product - 1)];
      // stock is the running figure, lowered by earlier lines. With 4 left, a line for 5 is
      // back-ordered and the 4 remain, so a later line for 3 can still be filled.
      bool backOrdered = stock <= Dec(0) || stock < Dec(qty);
      // Rolled for back-ordered lines too, where it has no effect. Otherwise one value in 20
      // cancels the line and one reduces it.
      int event = dice_.roll(20);
      bool cancelled = !backOrdered && event == 0;  // entered, sold, then deleted
      // A quantity of 1 is left alone, since taking one off would leave a line for nothing.
      bool changed = !backOrdered && !cancelled && event == 1 && qty > 1;
      // A cancelled line leaves no detail record, only its sale and the matching return in the
      // history, which add up to zero.
      if (!cancelled) {
        DTL = {};
        DTL.CustNumber = cust;
        DTL.OrderNumber = int64_t(ORD.OrderNumber);
        if (!ok(detail().prime())) return false;
        DTL.ProductNumber = product;
        // Holds the quantity after the change. For 5 reduced to 4 the line says 4 while the
        // history has -5 and then +1, so the stock still falls by 4.
        DTL.QuantityOrdered = changed ? qty - 1 : qty;
        DTL.BackOrdered = backOrdered ? 1 : 0;
        DTL.Price = Dec::parse(d.price);
        DTL.TaxRate = tax;
        // An order has at most four lines, so this gives 10 to the fourth line and to no other.
        if (l % 5 == 3) DTL.DiscountRate = 10;
        // Comes after quantity, price, tax and discount are set, as the amounts are worked out
        // from the record.
        computeLineAmounts(DTL);
        if (!ok(detail().insert())) return false;
        ++r_.counts.lines;
      }
      // No sale has taken place, so there is neither a history record nor a change in stock.
      if (backOrdered) continue;
      if (!history(day, product, -Dec(qty), "Sale", "New purchase", true)) return false;
      if (changed && !history(day + 1, product, Dec(1), "Adj.", "Change in quantity purchased", false)) return false;
      if (cancelled && !history(day + 2, product, Dec(qty), "Adj.", "Cancelled Order", false)) return false;
    }
  }
  return true;
}

// Replaces the starting stock written by products() with what the orders left. Each record is
// fetched first, so that the update changes the quantity and keeps the other fields.
bool Loader::storeStock() {
  for (size_t i = 0; i < kProducts.size(); ++i) {
    PRO.ProductNumber = int64_t(i + 1);
    if (!ok(inv::products().fetch("PRO:KeyProductNumber"))) return false;
    PRO.QuantityInStock = stock_[i];
    if (!ok(inv::products().update())) return false;
  }
  return true;
}

DemoResult Loader::run() {
  std::vector<rt::FileManager*> opened;
  // Closes in reverse order of opening, and only the files that did open: a file is added to
  // opened after its open() succeeds.
  auto closeAll = [&] {
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->close();
  };
  std::string holding;
  for (rt::FileManager* f : fileManagers()) {
    if (!ok(f->open())) {
      closeAll();
      r_.refusal = "the " + f->displayName() + " file cannot be opened: " + f->file().errorText();
      return r_;
    }
    opened.push_back(f);
    int64_t n = f->file().records();
    // Collects all files with records before refusing, so the message names each of them with its
    // count.
    if (n != 0) holding += (holding.empty() ? "" : ", ") + f->layout().label + " (" + std::to_string(n) + ")";
  }
  if (!holding.empty()) {
    closeAll();
    r_.refusal = "demonstration data goes only into empty files; these hold records: " + holding;
    return r_;
  }
  std::vector<rt::File*> files;
  for (rt::FileManager* f : opened) files.push_back(&f->file());
  // Covers all the opened files, so a failure in the last step also undoes the first.
  if (!rt::beginTransaction(files)) {
    r_.refusal = "the files cannot be written together: " + rt::errorText();
    closeAll();
    return r_;
  }
  bool done = false;
  try {
    // Stops at the first step that fails. Orders need the customers and the filled stock_ from
    // products(), and storeStock() needs the movements of all orders.
    done = states() && companyRecord() && customers() && products() && orders() && storeStock();
  } catch (const rt::FieldOverflow& e) {
    // done is still false here, so the code below rolls back and keeps this more exact message.
    r_.refusal = std::string("a value did not fit its field: ") + e.what();
  }
  // A commit that fails takes the same way out as a failed step: rollback, a reason and no counts.
  if (done && rt::commitTransaction()) {
    r_.loaded = true;
  } else {
    rt::rollbackTransaction();
    if (r_.refusal.empty()) r_.refusal = "writing the demonstration data failed; the files are left empty";
    // The steps counted records as they went; after the rollback none of them remain.
    r_.counts = {};
  }
  closeAll();
  return r_;
}

}  // namespace

// The table is a global built at start-up, so this may not be called while other files' globals
// are still being set up. The reference stays valid for the rest of the run.
const std::vector<DemoProduct>& demoProducts() { return kProducts; }

DemoResult loadDemoData(const std::string& pictures) { return Loader(pictures).run(); }

}  // namespace inv
