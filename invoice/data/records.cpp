/*
 * Defines the program's single set of record buffers and builds, for each of the seven files, a
 * descriptor that ties field names to struct members and lists the keys. Each layout function
 * builds its descriptor on its first call and hands back a reference to that same object
 * afterwards, so a caller may keep the reference for the rest of the run. The buffers and
 * descriptors don't refer to each other here: a descriptor describes the record type, not the
 * contents of a buffer. A new struct member needs its own field() entry as well, since the size
 * checks in the header look at the struct alone.
 */
#include "invoice/data/records.h"

namespace inv {

// One buffer per file means one current record per file: code that needs two records of a file at
// once must copy the first aside, as loading the second overwrites it. These are ordinary globals,
// so start-up code in another source file can't count on them being constructed before it runs.
CustomersRec CUS;
OrdersRec ORD;
DetailRec DTL;
ProductsRec PRO;
InvHistRec INV;
CompanyRec COM;
StatesRec STA;
// Display text only, so it has no layout function below.
GlobalTexts GLOT;

using rt::KeyDup;
using rt::KeyNoCase;
using rt::KeyUnique;

const rt::Layout& customersLayout() {
  using R = CustomersRec;
  // A function-local static is built when first needed, so even start-up code elsewhere can ask
  // for the layout, and concurrent first calls build it once. If building throws, the next call
  // tries again. Key components are strings the compiler doesn't check: renaming a field means
  // changing its field() and key() entries together.
  static const rt::Layout l = rt::LayoutBuilder<R>("Customers", "CUS")
                                  .field("CustNumber", &R::CustNumber)
                                  .field("Company", &R::Company)
                                  .field("FirstName", &R::FirstName)
                                  .field("MI", &R::MI)
                                  .field("LastName", &R::LastName)
                                  .field("Address1", &R::Address1)
                                  .field("Address2", &R::Address2)
                                  .field("City", &R::City)
                                  .field("State", &R::State)
                                  .field("ZipCode", &R::ZipCode)
                                  .field("PhoneNumber", &R::PhoneNumber)
                                  .field("Extension", &R::Extension)
                                  .field("PhoneType", &R::PhoneType)
                                  .key("KeyCustNumber", {"CustNumber"}, KeyUnique)
                                  .key("KeyFullName", {"LastName", "FirstName", "MI"}, KeyDup | KeyNoCase)
                                  .key("KeyCompany", {"Company"}, KeyDup | KeyNoCase)
                                  .key("KeyZipCode", {"ZipCode"}, KeyDup)
                                  .key("StateKey", {"State"}, KeyDup)
                                  .build();
  return l;
}

const rt::Layout& ordersLayout() {
  using R = OrdersRec;
  // KeyCustOrderNumber admits duplicates, so customer and order number together needn't identify
  // one order; InvoiceNumber is the value that does.
  static const rt::Layout l = rt::LayoutBuilder<R>("Orders", "ORD")
                                  .field("CustNumber", &R::CustNumber)
                                  .field("OrderNumber", &R::OrderNumber)
                                  .field("InvoiceNumber", &R::InvoiceNumber)
                                  .field("OrderDate", &R::OrderDate)
                                  .field("SameName", &R::SameName)
                                  .field("ShipToName", &R::ShipToName)
                                  .field("SameAdd", &R::SameAdd)
                                  .field("ShipAddress1", &R::ShipAddress1)
                                  .field("ShipAddress2", &R::ShipAddress2)
                                  .field("ShipCity", &R::ShipCity)
                                  .field("ShipState", &R::ShipState)
                                  .field("ShipZip", &R::ShipZip)
                                  .field("OrderShipped", &R::OrderShipped)
                                  .field("OrderNote", &R::OrderNote)
                                  .key("KeyCustOrderNumber", {"CustNumber", "OrderNumber"}, KeyDup)
                                  .key("InvoiceNumberKey", {"InvoiceNumber"}, KeyUnique)
                                  .build();
  return l;
}

const rt::Layout& detailLayout() {
  using R = DetailRec;
  // The component order keeps an order's lines together and in sequence: (7, 2, 1), (7, 2, 2),
  // then (7, 3, 1). Line numbers can therefore restart in each order without breaking uniqueness.
  static const rt::Layout l = rt::LayoutBuilder<R>("Detail", "DTL")
                                  .field("CustNumber", &R::CustNumber)
                                  .field("OrderNumber", &R::OrderNumber)
                                  .field("LineNumber", &R::LineNumber)
                                  .field("ProductNumber", &R::ProductNumber)
                                  .field("QuantityOrdered", &R::QuantityOrdered)
                                  .field("BackOrdered", &R::BackOrdered)
                                  .field("Price", &R::Price)
                                  .field("TaxRate", &R::TaxRate)
                                  .field("TaxPaid", &R::TaxPaid)
                                  .field("DiscountRate", &R::DiscountRate)
                                  .field("Discount", &R::Discount)
                                  .field("Savings", &R::Savings)
                                  .field("TotalCost", &R::TotalCost)
                                  .key("KeyDetails", {"CustNumber", "OrderNumber", "LineNumber"}, KeyUnique)
                                  .build();
  return l;
}

const rt::Layout& productsLayout() {
  using R = ProductsRec;
  // KeyProductSKU has no KeyNoCase, unlike KeyDescription, so SKUs "ab1" and "AB1" count as
  // different values.
  static const rt::Layout l = rt::LayoutBuilder<R>("Products", "PRO")
                                  .field("ProductNumber", &R::ProductNumber)
                                  .field("ProductSKU", &R::ProductSKU)
                                  .field("Description", &R::Description)
                                  .field("Price", &R::Price)
                                  .field("QuantityInStock", &R::QuantityInStock)
                                  .field("ReorderQuantity", &R::ReorderQuantity)
                                  .field("Cost", &R::Cost)
                                  .field("PictureFile", &R::PictureFile)
                                  .key("KeyProductNumber", {"ProductNumber"}, KeyUnique)
                                  .key("KeyProductSKU", {"ProductSKU"}, KeyUnique)
                                  .key("KeyDescription", {"Description"}, KeyDup | KeyNoCase)
                                  .build();
  return l;
}

const rt::Layout& invHistLayout() {
  using R = InvHistRec;
  // KeyProductNumberDate sorts by vendor before date, despite its name. For product 5 with vendor
  // 2 on day 100 and vendor 1 on day 200, it gives day 200 first, while KeyProdNumberDate gives
  // day 100 first. Use the latter for a product's history in date order.
  static const rt::Layout l = rt::LayoutBuilder<R>("InvHist", "INV")
                                  .field("Date", &R::Date)
                                  .field("TransType", &R::TransType)
                                  .field("ProductNumber", &R::ProductNumber)
                                  .field("Quantity", &R::Quantity)
                                  .field("VendorNumber", &R::VendorNumber)
                                  .field("Cost", &R::Cost)
                                  .field("Notes", &R::Notes)
                                  .key("KeyProductNumberDate", {"ProductNumber", "VendorNumber", "Date"}, KeyDup)
                                  .key("KeyProdNumberDate", {"ProductNumber", "Date"}, KeyDup)
                                  .key("KeyVendorNumberDate", {"VendorNumber", "Date"}, KeyDup)
                                  .build();
  return l;
}

const rt::Layout& companyLayout() {
  using R = CompanyRec;
  // With no key() entry there is no key name to look up, so code written around keyed access can't
  // be reused for this file.
  static const rt::Layout l = rt::LayoutBuilder<R>("Company", "COM")
                                  .field("Name", &R::Name)
                                  .field("Address", &R::Address)
                                  .field("City", &R::City)
                                  .field("State", &R::State)
                                  .field("ZipCode", &R::ZipCode)
                                  .field("Phone", &R::Phone)
                                  .build();
  return l;
}

const rt::Layout& statesLayout() {
  using R = StatesRec;
  // The only key is the code, so a keyed listing isn't alphabetical by name: AK (Alaska) comes
  // before AL (Alabama).
  static const rt::Layout l = rt::LayoutBuilder<R>("States", "STA")
                                  .field("StateCode", &R::StateCode)
                                  .field("Name", &R::Name)
                                  .key("StateCodeKey", {"StateCode"}, KeyUnique)
                                  .build();
  return l;
}

}  // namespace inv
