// Record layouts of the invoice program's seven files.
//
//   #include "invoice/data/records.h"
//   inv::CUS.LastName = "Smith";          // the program-wide Customers buffer
//   const rt::Layout& l = inv::customersLayout();
//   l.keyIndex("CUS:KeyFullName");        // keys by their documented names
//
// Every struct is made of byte-exact field types, so sizeof is the record
// size and a record moves byte for byte between buffer, file and queue.
// Dates are LONG day numbers of the runtime's calendar (runtime/core/datetime.h).
//
// Keys (all ascending; "numbered" is the component automatic numbering fills):
//   Customers  KeyCustNumber        CustNumber                 unique     numbered
//              KeyFullName          LastName, FirstName, MI    duplicates
//              KeyCompany           Company                    duplicates
//              KeyZipCode           ZipCode                    duplicates
//              StateKey             State                      duplicates
//   Orders     KeyCustOrderNumber   CustNumber, OrderNumber    duplicates numbered 2
//              InvoiceNumberKey     InvoiceNumber              unique     numbered
//   Detail     KeyDetails           CustNumber, OrderNumber, LineNumber  unique  numbered 3
//   InvHist    KeyProductNumberDate ProductNumber, VendorNumber, Date    duplicates
//              KeyProdNumberDate    ProductNumber, Date                  duplicates
//              KeyVendorNumberDate  VendorNumber, Date                   duplicates
//   Products   KeyProductNumber     ProductNumber              unique     numbered
//              KeyProductSKU        ProductSKU                 unique
//              KeyDescription       Description                duplicates
//   States     StateCodeKey         StateCode                  unique
//   Company    no keys: one record, read in file order.
// Keys on names, companies and descriptions compare letters without regard
// to case, so lists sorted on them read alphabetically.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/data/layout.h"

namespace inv {

struct CustomersRec {
  rt::Long CustNumber;
  rt::String<20> Company;
  rt::String<20> FirstName;
  rt::String<1> MI;
  rt::String<25> LastName;
  rt::String<35> Address1;
  rt::String<35> Address2;
  rt::String<25> City;
  rt::String<2> State;
  rt::String<10> ZipCode;
  rt::String<10> PhoneNumber;  // digits only
  rt::String<4> Extension;
  rt::String<8> PhoneType;
};
static_assert(sizeof(CustomersRec) == 199);

struct OrdersRec {
  rt::Long CustNumber;
  rt::Long OrderNumber;
  rt::Long InvoiceNumber;
  rt::Long OrderDate;  // day number
  rt::Byte SameName;
  rt::String<45> ShipToName;
  rt::Byte SameAdd;
  rt::String<35> ShipAddress1;
  rt::String<35> ShipAddress2;
  rt::String<25> ShipCity;
  rt::String<2> ShipState;
  rt::String<10> ShipZip;
  rt::Byte OrderShipped;
  rt::String<80> OrderNote;
};
static_assert(sizeof(OrdersRec) == 251);

struct DetailRec {
  rt::Long CustNumber;
  rt::Long OrderNumber;
  rt::Short LineNumber;
  rt::Long ProductNumber;
  rt::Decimal<4, 2> QuantityOrdered;
  rt::Byte BackOrdered;
  rt::Decimal<4, 2> Price;
  rt::Decimal<4, 4> TaxRate;      // percent
  rt::Decimal<4, 2> TaxPaid;
  rt::Decimal<4, 4> DiscountRate;  // percent
  rt::Decimal<4, 2> Discount;
  rt::Decimal<4, 2> Savings;
  rt::Decimal<6, 2> TotalCost;
};
static_assert(sizeof(DetailRec) == 49);

struct ProductsRec {
  rt::Long ProductNumber;
  rt::String<10> ProductSKU;
  rt::String<35> Description;
  rt::Decimal<4, 2> Price;
  rt::Decimal<4, 2> QuantityInStock;  // may go negative
  rt::Decimal<4, 2> ReorderQuantity;
  rt::Decimal<4, 2> Cost;
  rt::String<64> PictureFile;
};
static_assert(sizeof(ProductsRec) == 129);

struct InvHistRec {
  rt::Long Date;  // day number
  rt::String<7> TransType;  // "Sale" or "Adj."
  rt::Long ProductNumber;
  rt::Decimal<4, 2> Quantity;  // signed change of the stock
  rt::Long VendorNumber;
  rt::Decimal<4, 2> Cost;
  rt::String<50> Notes;
};
static_assert(sizeof(InvHistRec) == 77);

struct CompanyRec {
  rt::String<20> Name;
  rt::String<35> Address;
  rt::String<25> City;
  rt::String<2> State;
  rt::String<10> ZipCode;
  rt::String<10> Phone;
};
static_assert(sizeof(CompanyRec) == 102);

struct StatesRec {
  rt::String<2> StateCode;
  rt::String<25> Name;
};
static_assert(sizeof(StatesRec) == 27);

// Descriptors: label, prefix, fields in record order, keys as above.
const rt::Layout& customersLayout();
const rt::Layout& ordersLayout();
const rt::Layout& detailLayout();
const rt::Layout& productsLayout();
const rt::Layout& invHistLayout();
const rt::Layout& companyLayout();
const rt::Layout& statesLayout();

// The program-wide record buffers, one per file.
extern CustomersRec CUS;
extern OrdersRec ORD;
extern DetailRec DTL;
extern ProductsRec PRO;
extern InvHistRec INV;
extern CompanyRec COM;
extern StatesRec STA;

// The global work fields the browses compose for display; no file's.
struct GlobalTexts {
  rt::String<35> CustName;  // GLOT:CustName
  rt::String<40> CusCSZ;    // GLOT:CusCSZ, city, state and ZIP of a customer
  rt::String<40> ShipCSZ;   // GLOT:ShipCSZ, the same of an order's ship-to address
};
extern GlobalTexts GLOT;

}  // namespace inv
