#include "invoice/products/company.h"

#include "invoice/data/files.h"
#include "runtime/app/form.h"

namespace inv {

namespace {

namespace ctl = rt::ui::ctl;
using rt::Request;

rt::ui::WindowDesc companyWindow() {
  rt::ui::WindowDesc d("Update Company", rt::ui::WindowKind::MdiChild);
  // Opens tall enough for its six rows; the Part's 111 stays the smallest.
  d.help("~UpdateCompany").resizable().minSize(199, 111).size(199, 130);
  // Declared in the order that numbers ?COM:NAME 4 ... ?CANCEL 17.
  auto tab = ctl::tab("General");
  struct Row {
    const char *prompt, *name, *picture, *tip;
    rt::ui::Binding value;
  };
  const Row rows[] = {
      {"Name:", "?COM:NAME", "@s20", "Company name", COM.Name},
      {"Address:", "?COM:ADDRESS", "@s35", "First line of company's address", COM.Address},
      {"City:", "?COM:CITY", "@s25", "Company's city", COM.City},
      {"State:", "?COM:STATE", "@s2", "Company's state", COM.State},
      {" Zipcode:", "?COM:ZIPCODE", "@K#####|-####K", "Company's zipcode", COM.ZipCode},
      {"Phone:", "?COM:PHONE", "@P(###) ###-####P", "Company's phone number", COM.Phone},
  };
  int y = 18;
  for (const Row& r : rows) {
    tab.add(ctl::prompt(r.prompt).at(8, y + 2, 40, 10));
    tab.add(ctl::entry(r.name, r.picture, r.value).at(50, y, 140, 12).tip(r.tip));
    y += 14;
  }
  d.add(ctl::sheet("?CURRENTTAB").at(2, 2, 195, y + 2).add(std::move(tab)));
  const int by = y + 8;
  d.add(ctl::button("?OK", "OK").defaultButton().icon("DISK12.ICO").at(50, by, 44, 14).tip("Save changes and exit"))
      .add(ctl::button("?HELP", "Help").standard(rt::ui::StdAction::Help).at(98, by, 44, 14).tip("Get Help"))
      .add(ctl::button("?CANCEL", "Cancel").cancelButton().at(146, by, 44, 14).tip("Cancel changes and exit "));
  return d;
}

}  // namespace

void UpdateCompany() {
  // The change writes over the one record: it is found again in the file
  // (start-up read it into COM and closed the file). With no record yet
  // (the first start's form was cancelled) the change adds it instead.
  if (companyRel().open() != rt::Level::Benign) return;
  if (rt::globalRequest == Request::Change || rt::globalRequest == Request::View) {
    rt::File& file = company().file();
    if (!file.setRecordOrder() || !file.next()) {
      COM = {};
      if (rt::globalRequest == Request::Change) rt::globalRequest = Request::Insert;
    }
  }
  rt::Form f(companyRel(), "UpdateCompany", companyWindow());
  f.titles("Enter  your Company''s Information", "Change your Company''s Information");
  f.refuse(Request::Delete);
  f.run();
  companyRel().close();
}

}  // namespace inv
