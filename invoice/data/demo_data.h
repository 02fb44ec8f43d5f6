// Demonstration data for the invoice files, so that a newcomer sees a
// living program:
//
//   inv::registerFiles();                    // the managers (start-up does it)
//   inv::DemoResult r = inv::loadDemoData(rt::programDirectory() + "/pictures");
//   if (!r.loaded) std::cerr << r.refusal;
//
// It fills the seven files of the working directory, all in one
// transaction: the 50 states and DC, the company, 40 customers, 30 products
// (six with pictures, copied into "pictures/" beside the files) and 100
// orders with their lines. Stock and inventory history are what order entry
// would have written line by line: a line that finds its product out of
// stock, or short, is back-ordered and moves nothing; every other line sells
// its quantity ("Sale", "New purchase"); a few lines were changed later
// ("Adj.", "Change in quantity purchased") and a few cancelled ("Adj.",
// "Cancelled Order", the line gone). So for every product
//   stock now = starting stock + the sum of its history quantities.
// Files that already hold records are never touched: then nothing is loaded.
// Runs on a runtime thread (the managers' messages wait for answers).
#pragma once

#include <string>
#include <vector>

namespace inv {

struct DemoProduct {
  const char* sku;
  const char* description;
  const char* price;
  const char* cost;
  int startingStock;
  int reorder;
  const char* picture;  // file name in the pictures directory, or ""
};
// The products in number order (product n is entry n-1).
const std::vector<DemoProduct>& demoProducts();

struct DemoCounts {
  int states = 0, company = 0, customers = 0, products = 0, orders = 0, lines = 0, history = 0, pictures = 0;
};

struct DemoResult {
  bool loaded = false;
  std::string refusal;  // why nothing was loaded
  DemoCounts counts;
};

// `pictures`: the directory holding the sample pictures; products whose
// picture is not found there keep a blank picture file.
DemoResult loadDemoData(const std::string& pictures);

}  // namespace inv
