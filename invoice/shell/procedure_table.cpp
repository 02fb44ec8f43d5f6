// One line per procedure. The frame starts BrowseCustomers, BrowseAllOrders,
// BrowseProducts, CustomerListReport, OrdersByCustomerReport,
// ProductListReport, FourTotalLevelsReport and AboutAuthor by these names,
// and runs UpdateCompany; a name missing here says it is not available yet.
#include "invoice/shell/procedure_table.h"

#include "invoice/customers/customers.h"
#include "invoice/orders/lines.h"
#include "invoice/orders/orders.h"
#include "invoice/products/company.h"
#include "invoice/products/products.h"
#include "invoice/reports/reports.h"
#include "invoice/shell/splash.h"
#include "invoice/tree/tree.h"

namespace inv {

const std::vector<rt::ProcedureEntry>& procedureTable() {
  static const std::vector<rt::ProcedureEntry> table = {
      {"SplashScreen", SplashScreen},
      {"AboutAuthor", AboutAuthor},
      {"BrowseCustomers", BrowseCustomers},
      {"UpdateCustomers", UpdateCustomers},
      {"SelectStates", SelectStates},
      {"BrowseOrders", BrowseOrders},
      {"UpdateOrders", UpdateOrders},
      {"UpdateDetail", UpdateDetail},
      {"SelectProducts", SelectProducts},
      {"UpdateCompany", UpdateCompany},
      {"BrowseProducts", BrowseProducts},
      {"UpdateProducts", UpdateProducts},
      {"BrowseAllOrders", BrowseAllOrders},
      {"CustomerListReport", CustomerListReport},
      {"OrdersByCustomerReport", OrdersByCustomerReport},
      {"ProductListReport", ProductListReport},
      {"FourTotalLevelsReport", FourTotalLevelsReport},
  };
  return table;
}

}  // namespace inv
