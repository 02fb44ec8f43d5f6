// The product browse and form driven by the scripted user: the two
// locators, the picture shown, edit in place, the duplicate SKU, the
// picture rule.
#include "invoice/data/test_support.h"
#include "invoice/products/picture.h"
#include "invoice/products/products.h"
#include "runtime/files/file.h"
#include "runtime/ui/request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace inv::testing {
namespace {

namespace fs = std::filesystem;
using rt::ui::No;
using rt::ui::Ok;
using rt::ui::Yes;
using rt::ui::headless::UserWindow;

// The blank at the end belongs to the title that BrowseProducts gives its window.
constexpr const char* kBrowseTitle = "Browse Products ";

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A bare name such as "anvil.gif" has an empty parent path, so "." stands in for it. The stream is
// a temporary and closes at the end of the statement, so the bytes are in the file before a window
// looks for it.
void writeFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path().empty() ? "." : p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
// The opening bytes of each picture kind, padded with zeros. That is enough here, because
// shownPicture goes by the first bytes alone.
const std::string kGif = std::string("GIF89a") + std::string(20, '\0');
const std::string kBmp = std::string("BM") + std::string(40, '\0');
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20, '\0');

// Four products whose description order (1, 2, 4, 3) differs from the order they are added in,
// with one description in small letters to show that case does not matter. Only anvil.gif is
// written to disk; Bolt names a file that is not there.
struct Products : InvoiceTest {
  Products() {
    product(1, "AN-1", "Anvil", "anvil.gif");
    product(2, "AP-2", "Apple press");
    product(3, "BO-2", "Bolt", "missing.gif");
    product(4, "CL-3", "axe handle");
    writeFile("anvil.gif", kGif);
  }
  // addProduct leaves the new record in PRO, so the picture can be set there and the record put
  // back. The function returns void because ASSERT_TRUE needs that.
  void product(int no, const char* sku, const char* description, const char* picture = "") {
    addProduct(no, sku, description);
    PRO.PictureFile = picture;
    ASSERT_TRUE(products().file().put());
  }
  // Reads the file through a record and a File of its own, so that neither PRO nor the position of
  // an open window is disturbed. Record order is the order of adding: stored()[1] is product 2.
  // The file is opened denying nothing to others, as a window may be using it at the same time.
  std::vector<ProductsRec> stored() {
    ProductsRec r{};
    rt::File f(productsLayout(), &r, rt::Driver::Native, "PRODUCTS.qzl");
    std::vector<ProductsRec> out;
    EXPECT_TRUE(f.open(rt::ReadOnlyDenyNone));
    f.setRecordOrder();
    while (f.next()) out.push_back(r);
    return out;
  }
  UserWindow browse() {
    run(BrowseProducts);
    return user.waitForWindow(kBrowseTitle);
  }
  static std::vector<std::string> descriptions(const UserWindow& w) {
    std::vector<std::string> out;
    for (const auto& r : w.rows("?BROWSE:1")) out.push_back(trimmed(r.cells.at(0)));
    return out;
  }
};

TEST_F(Products, TheFilterLocatorNarrowsToDescriptionsBeginningWithTheTypedText) {
  struct Case {
    std::string keys;  // '\b' is Backspace
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"", {"Anvil", "Apple press", "axe handle", "Bolt"}},
      {"a", {"Anvil", "Apple press", "axe handle"}},  // the key ignores case: capitals compared
      {"ap", {"Apple press"}},
      {"ap\b", {"Anvil", "Apple press", "axe handle"}},
      {"z", {}},
      {"a\b", {"Anvil", "Apple press", "axe handle", "Bolt"}},  // an empty text shows all
  };
  // Each case opens a new browse, so no typed text is left over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE("keys '" + c.keys + "'");
    auto w = browse();
    // Letters are sent as capitals, whatever the case of the text in the table. For "ap\b" the
    // locator holds A, AP and then A again, which brings axe handle back into the list.
    for (char k : c.keys) w.key(k == '\b' ? rt::ui::key::Backspace : int(std::toupper(k)), "?BROWSE:1");
    user.settle();
    EXPECT_EQ(descriptions(w), c.shown);
    w.press("?CLOSE");
    user.waitForClose(kBrowseTitle);
  }
}

TEST_F(Products, TheSkuLocatorMovesWithoutNarrowing) {
  auto w = browse();
  // Tab 2 is the SKU order, with AN-1, AP-2, BO-2 and CL-3. The first SKU at or after "B" is BO-2,
  // and the other three rows stay in the list.
  w.selectTab("?CURRENTTAB", 2);
  user.settle();
  for (char k : std::string("b")) w.key(std::toupper(k), "?BROWSE:1");
  user.settle();
  EXPECT_EQ(trimmed(w.text("?PRO:PRODUCTSKU")), "B");
  EXPECT_EQ(w.rows("?BROWSE:1").size(), 4u);
  EXPECT_EQ(trimmed(PRO.ProductSKU.str()), "BO-2");  // the highlighted record is in the buffer
  w.press("?CLOSE");
}

TEST_F(Products, TheBrowseShowsTheHighlightedProductsPictureAndNoneForAMissingFile) {
  auto w = browse();
  EXPECT_EQ(w.text("?IMAGE1"), "anvil.gif");  // Anvil first
  w.chooseRow("?BROWSE:1", 4);               // Bolt: its file is not there
  user.settle();
  EXPECT_EQ(w.text("?IMAGE1"), "");
  EXPECT_TRUE(user.isOpen(kBrowseTitle));  // and nothing was said
  w.press("?CLOSE");
}

TEST_F(Products, PicturesAreShownOnlyFromPictureFiles) {
  writeFile("p/a.gif", kGif);
  writeFile("p/b.bmp", kBmp);
  writeFile("p/c.png", kPng);
  // The ending .gif does not make a picture: this file has the wrong first bytes, the next is too
  // short to hold them all, and the last is a directory.
  writeFile("p/bad.gif", "not a picture; rm -rf /");
  writeFile("p/short.gif", "GI");
  fs::create_directories("p/dir.gif");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"p/a.gif", "p/a.gif"},      {"p/b.bmp  ", "p/b.bmp"}, {"p/c.png", "p/c.png"},
      {"p/bad.gif", ""},           {"p/short.gif", ""},      {"p/dir.gif", ""},
      {"p/none.gif", ""},          {"   ", ""},
  };
  // Blanks at the end of the field are cut before the file is looked for, so "p/b.bmp  " finds
  // p/b.bmp, and a field of blanks shows nothing.
  for (const auto& [field, shown] : cases) EXPECT_EQ(shownPicture(field), shown) << field;
}

TEST_F(Products, APictureInTheCurrentDirectoryIsStoredByItsNameAlone) {
  const std::string cur = fs::current_path().string();
  // 56 + 4 = 60 characters: short enough for the 64 of the record's field but not for the 25 of
  // the name, so it is the name's limit that decides.
  const std::string longName = std::string(56, 'x') + ".gif";
  struct Case {
    std::string chosen, name, file;
  };
  // A path is resolved before it is compared, so sub/.. counts as the current directory, while a
  // directory below it does not. The test writes none of these files: the rule needs only the
  // path.
  const std::vector<Case> cases = {
      {cur + "/Anvil.gif", "Anvil.gif", "Anvil.gif"},
      {cur + "/sub/../Anvil.gif", "Anvil.gif", "Anvil.gif"},
      {"/tmp/elsewhere/Anvil.gif", "Anvil.gif", "/tmp/elsewhere/Anvil.gif"},
      {cur + "/sub/Anvil.gif", "Anvil.gif", cur + "/sub/Anvil.gif"},
      // The name cut to 25 would name another file: the whole path is kept.
      {cur + "/" + longName, longName.substr(0, 25), cur + "/" + longName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    StoredPicture p = storedPicture(c.chosen, fs::current_path());
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.file, c.file);
  }
}

TEST_F(Products, SelectImageStoresThePictureAndShowsIt) {
  // The form edits the record it finds in PRO, so the product is fetched before the form is
  // started.
  PRO.ProductNumber = 2;
  ASSERT_EQ(products().fetch("PRO:KeyProductNumber"), rt::Level::Benign);
  rt::globalRequest = rt::Request::Change;
  run(UpdateProducts);
  auto f = user.waitForWindow("Record Will Be Changed  (Apple press)");
  EXPECT_EQ(f.text("?IMAGE1"), "");
  f.press("?LOOKUPFILE");
  EXPECT_EQ(user.fileDialog().title, "Locate and Select Product Image File");
  // The whole path is chosen, yet the entry must show the name alone, since the file lies in the
  // current directory.
  user.chooseFile((fs::current_path() / "anvil.gif").string());
  user.settle();
  EXPECT_EQ(trimmed(f.text("?PRO:PICTUREFILE")), "anvil.gif");
  EXPECT_EQ(f.text("?IMAGE1"), "anvil.gif");
  f.press("?OK");
  user.waitForClose("Record Will Be Changed  (Apple press)");
  EXPECT_EQ(stored()[1].PictureFile.str(), "anvil.gif");

  // A path longer than the record keeps is refused, the picture kept.
  const fs::path deep = fs::path("/tmp") / std::string(70, 'd') / "anvil.gif";
  rt::globalRequest = rt::Request::Change;
  run(UpdateProducts);
  auto g = user.waitForWindow("Record Will Be Changed  (Apple press)");
  g.press("?LOOKUPFILE");
  // The file lies elsewhere, so its whole path would be stored: 5 + 70 + 10 = 85 characters, more
  // than the 64 that fit. The refusal comes before PRO is touched.
  user.chooseFile(deep.string());
  EXPECT_EQ(answered(Ok), "Select Image / The path of this picture is longer than the 64 characters a product keeps:|" +
                              deep.string());
  EXPECT_EQ(trimmed(g.text("?PRO:PICTUREFILE")), "anvil.gif");
  g.press("?OK");
  user.waitForClose("Record Will Be Changed  (Apple press)");
  EXPECT_EQ(stored()[1].PictureFile.str(), "anvil.gif");
}

TEST_F(Products, ADuplicateSkuIsRefusedWithTheFormOpenAndANewOneIsAdded) {
  rt::globalRequest = rt::Request::Insert;
  run(UpdateProducts);
  auto f = user.waitForWindow("Record Will Be Added  (New)");
  f.type("?PRO:PRODUCTSKU", "AN-1");
  f.type("?PRO:DESCRIPTION", "Another anvil");
  f.press("?OK");
  // rfind with position 0 matches only at the start, so this checks how the message begins and
  // leaves the key named after it open.
  EXPECT_EQ(answered(Ok).rfind("Duplicate Key Error / Adding this record creates a duplicate entry for the key: ", 0), 0u);
  EXPECT_TRUE(f.isOpen());
  // Counts in the file itself, to show that the refused add left no second AN-1 behind.
  auto withSku = [&](const char* sku) {
    int n = 0;
    for (const auto& r : stored()) n += r.ProductSKU.str() == sku;
    return n;
  };
  EXPECT_EQ(withSku("AN-1"), 1);
  // The same form goes on with a corrected SKU; nothing else has to be typed again.
  f.type("?PRO:PRODUCTSKU", "AN-9");
  f.press("?OK");
  // The form asks this after an insert because its constructor calls askAddAnother(); No closes
  // it.
  EXPECT_EQ(answered(No), "Record Added / This record has been added to the file. Do you want to add another record?");
  user.settle();
  EXPECT_FALSE(f.isOpen());
  ASSERT_EQ(stored().size(), 5u);
  EXPECT_EQ(stored()[4].ProductSKU.str(), "AN-9");
  EXPECT_EQ(int64_t(stored()[4].ProductNumber), 5);  // numbered over the file
}

TEST_F(Products, CancelAfterAChangeAsksWhetherToSaveIt) {
  // The answer: Cancel stays in the form, No leaves the record as it was,
  // Yes saves what was typed.
  struct Case {
    rt::ui::Button answer;
    bool stays;
    const char* stored;
  };
  for (Case c : {Case{rt::ui::Cancel, true, "Anvil"}, Case{No, false, "Anvil"}, Case{Yes, false, "Anvil, cast"}}) {
    SCOPED_TRACE(c.stored);
    // Every case starts from a stored "Anvil", freshly fetched into PRO, so the cases do not
    // depend on their order.
    PRO.ProductNumber = 1;
    ASSERT_EQ(products().fetch("PRO:KeyProductNumber"), rt::Level::Benign);
    PRO.Description = "Anvil";
    ASSERT_TRUE(products().file().put());
    rt::globalRequest = rt::Request::Change;
    run(UpdateProducts);
    auto f = user.waitForWindow("Record Will Be Changed  (Anvil)");
    f.type("?PRO:DESCRIPTION", "Anvil, cast");
    f.press("?CANCEL");
    EXPECT_EQ(answered(c.answer), "Save Record / Do you want to save the changes to this record?");
    EXPECT_EQ(f.isOpen(), c.stays);
    EXPECT_EQ(stored()[0].Description.str(), c.stored);
    // After the answer Cancel the form is still open with its change, so it is cancelled again and
    // the change dropped; otherwise the wait below would never see it close.
    if (c.stays) {
      f.press("?CANCEL");
      answered(No);
    }
    user.waitForClose("Record Will Be Changed  (Anvil)");
  }
}

TEST_F(Products, ADoubleClickEditsTheRowInPlaceAndTheButtonsKeepTheForm) {
  auto w = browse();
  w.doubleClick("?BROWSE:1", 1);  // Anvil
  user.settle();
  EXPECT_TRUE(w.visible("?EIP:1"));
  // The three editors follow the field list given to editInPlace: description, price, quantity.
  // Accepting the last one ends the edit and saves the row, with no button pressed.
  w.type("?EIP:1", "Anvil, heavy");
  w.type("?EIP:2", "12.50");
  w.type("?EIP:3", "7");
  user.settle();
  EXPECT_FALSE(w.visible("?EIP:1"));
  EXPECT_EQ(stored()[0].Description.str(), "Anvil, heavy");
  // Dec gives the value without a trailing zero, so 12.50 reads back as 12.5.
  EXPECT_EQ(rt::Dec(stored()[0].Price).str(), "12.5");
  EXPECT_EQ(rt::Dec(stored()[0].QuantityInStock).str(), "7");
  w.press("?CHANGE:3");
  auto f = user.waitForWindow("Record Will Be Changed  (Anvil, heavy)");
  // Nothing was changed in the form, so Cancel closes it without the question about saving.
  f.press("?CANCEL");
  user.waitForClose("Record Will Be Changed  (Anvil, heavy)");
  w.press("?DELETE:3");
  EXPECT_EQ(answered(Yes), "Confirm Delete / Are you sure you want to delete the highlighted record?");
  user.settle();
  EXPECT_EQ(stored().size(), 3u);
  w.press("?CLOSE");
}

}  // namespace
}  // namespace inv::testing
