/*
 * Builds the seven file managers and their relation managers once, as members of a single object,
 * and hands out references to them. The first call of any accessor creates that object; its
 * constructor attaches names, numbering, defaults, field checks and relations before anyone can
 * see a manager. Later calls return the same objects, so the whole process shares one set. The
 * lookups by label and the registration walk two lists that keep the start-up order.
 */
#include "invoice/data/files.h"

#include "runtime/core/datetime.h"

#include <cctype>

namespace inv {

namespace {

// Compares two labels without regard to case. The casts matter: std::toupper is undefined for a
// negative char.
bool sameLabel(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// All seven managers, declared in one place because the checks and
// relations refer to one another. They live to the end of the process:
// shut-down closes their files, and destroying them among the other
// statics at exit would reach the runtime's error state after it is gone.
struct Declarations {
  // Members are built in the order they are declared. The file managers must stay ahead of the
  // relation managers, which are constructed from them, and the constructor body needs both.
  rt::FileManager states{statesLayout(), &STA};
  rt::FileManager company{companyLayout(), &COM};
  rt::FileManager products{productsLayout(), &PRO};
  rt::FileManager invHist{invHistLayout(), &INV};
  rt::FileManager detail{detailLayout(), &DTL};
  rt::FileManager orders{ordersLayout(), &ORD, rt::Driver::Native, "Orders.qzl"};
  rt::FileManager customers{customersLayout(), &CUS};

  rt::RelationManager statesRel{states}, companyRel{company}, productsRel{products}, invHistRel{invHist},
      detailRel{detail}, ordersRel{orders}, customersRel{customers};

  std::vector<rt::FileManager*> inOrder{&states, &company, &products, &invHist, &detail, &orders, &customers};
  std::vector<rt::RelationManager*> relsInOrder{&statesRel, &companyRel, &productsRel, &invHistRel,
                                                &detailRel, &ordersRel, &customersRel};

  Declarations() {
    // Orders has no display name of its own: messages show its disk name.
    states.displayName("States");
    company.displayName("Company");
    products.displayName("Products").autoNumber("PRO:KeyProductNumber");
    // The lambda asks for the date when it runs, not when it is declared, so a program left
    // running past midnight gives new records the new day.
    invHist.displayName("InvHist").defaults([] { INV.Date = rt::today(); });
    invHist.lookupCheck("INV:ProductNumber", "Product Identification Number", products, "PRO:KeyProductNumber",
                        {{"INV:ProductNumber", "PRO:ProductNumber"}});
    // The number counts in the third part of the key, after customer and order, so each order's
    // lines start again at 1.
    detail.displayName("Detail").autoNumber("DTL:KeyDetails", 3);
    detail.rangeCheck("DTL:LineNumber", "Line number", rt::Dec(1), rt::Dec::parse("99999.99"));
    detail.lookupCheck("DTL:ProductNumber", "Product Identification Number", products, "PRO:KeyProductNumber",
                       {{"DTL:ProductNumber", "PRO:ProductNumber"}});
    // Quantities may have decimals, and both ends are exact: 0.99 and 99999.01 are refused, 1 and
    // 99999 pass.
    detail.rangeCheck("DTL:QuantityOrdered", "Quantity of product ordered", rt::Dec(1), rt::Dec(99999));
    // Two numberings serve one record. If customer 2 has one order and the file holds three, the
    // next order of customer 2 gets order number 2 and invoice number 4.
    orders.autoNumber("ORD:KeyCustOrderNumber", 2).autoNumber("ORD:InvoiceNumberKey", 1).defaults([] {
      ORD.OrderDate = rt::today();
      ORD.ShipState = "FL";
    });
    orders.lookupCheck("ORD:CustNumber", "Customer's Identification Number", customers, "CUS:KeyCustNumber",
                       {{"ORD:CustNumber", "CUS:CustNumber"}});
    orders.lookupCheck("ORD:ShipState", "State to ship to", states, "STA:StateCodeKey",
                       {{"ORD:ShipState", "STA:StateCode"}});
    customers.displayName("Customers").autoNumber("CUS:KeyCustNumber").defaults([] { CUS.State = "FL"; });
    customers.lookupCheck("CUS:State", "Customer's State", states, "STA:StateCodeKey",
                          {{"CUS:State", "STA:StateCode"}});

    customersRel.addRelation(ordersRel, rt::RefAction::Restrict, "ORD:KeyCustOrderNumber",
                             {{"CUS:CustNumber", "ORD:CustNumber"}});
    customersRel.addLookup(statesRel);
    ordersRel.addLookup(statesRel);
    // Both fields are needed to find an order's lines, because order numbers repeat between
    // customers: by order number alone, deleting order 1 of one customer would reach the lines of
    // another's order 1.
    ordersRel.addRelation(detailRel, rt::RefAction::Cascade, "DTL:KeyDetails",
                          {{"ORD:CustNumber", "DTL:CustNumber"}, {"ORD:OrderNumber", "DTL:OrderNumber"}});
    detailRel.addLookup(productsRel);
    invHistRel.addLookup(productsRel);
  }
};

Declarations& declared() {
  // The language runs this initialisation once, even when several threads arrive together. The
  // constructor must keep to its own members: calling customers() or another accessor there would
  // enter this initialisation again before it has finished.
  static auto* d = new Declarations;
  return *d;
}

}  // namespace

rt::FileManager& customers() { return declared().customers; }
rt::FileManager& orders() { return declared().orders; }
rt::FileManager& detail() { return declared().detail; }
rt::FileManager& products() { return declared().products; }
rt::FileManager& invHist() { return declared().invHist; }
rt::FileManager& company() { return declared().company; }
rt::FileManager& states() { return declared().states; }

rt::RelationManager& customersRel() { return declared().customersRel; }
rt::RelationManager& ordersRel() { return declared().ordersRel; }
rt::RelationManager& detailRel() { return declared().detailRel; }
rt::RelationManager& productsRel() { return declared().productsRel; }
rt::RelationManager& invHistRel() { return declared().invHistRel; }
rt::RelationManager& companyRel() { return declared().companyRel; }
rt::RelationManager& statesRel() { return declared().statesRel; }

const std::vector<rt::FileManager*>& fileManagers() { return declared().inOrder; }

// Searches by the layout's label, not by the display name or the disk name.
rt::FileManager* fileManager(std::string_view label) {
  for (rt::FileManager* f : fileManagers())
    if (sameLabel(f->layout().label, label)) return f;
  return nullptr;
}

rt::RelationManager* relationManager(std::string_view label) {
  for (rt::RelationManager* r : declared().relsInOrder)
    if (sameLabel(r->file().layout().label, label)) return r;
  return nullptr;
}

void registerFiles() {
  for (rt::FileManager* f : fileManagers()) rt::registerFile(*f);
}

}  // namespace inv
