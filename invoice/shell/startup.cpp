#include "invoice/shell/startup.h"

#include "invoice/data/files.h"
#include "invoice/shell/procedures.h"
#include "runtime/app/command_line.h"
#include "runtime/app/error_manager.h"
#include "runtime/app/file_manager.h"
#include "runtime/app/help_page.h"
#include "runtime/app/program_files.h"
#include "runtime/app/settings.h"
#include "runtime/app/store_choice.h"
#include "runtime/files/errors.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/request.h"
#include "runtime/ui/thread.h"

#include <stdexcept>

namespace inv {

namespace {
std::string& serverOption() {
  static std::string s;
  return s;
}
}  // namespace

void setServerOption(std::string url) { serverOption() = std::move(url); }

std::string helpPagePath() { return rt::shippedFile("invoice", "invoice.html"); }

void loadCompany(bool createWhenMissing) {
  {
    // The file itself, for reading and writing with writes denied to
    // others, only to learn whether it is there. It is closed again before
    // the company form opens it through its manager.
    rt::File direct(companyLayout(), &COM);
    bool missing = !direct.open(rt::ReadWriteDenyWrite) && direct.errorCode() == rt::err::FileNotFound;
    direct.close();
    if (missing && !createWhenMissing) {
      COM = {};
      return;
    }
    if (missing) {
      if (!direct.create()) {
        rt::errorManager().show(rt::Msg::FileCreate, company().args());
      } else {
        rt::globalRequest = rt::Request::Insert;
        runProcedure("UpdateCompany");
      }
    }
  }
  company().file().clear();
  if (companyRel().open() != rt::Level::Benign) return;
  rt::File& f = company().file();
  if (!f.setRecordOrder() || !f.next()) f.clear();  // an empty file leaves the buffer blank
  companyRel().close();
}

Services::Services(bool forJob) {
  if (!rt::ui::backend()) throw std::logic_error("invoice needs a backend before start-up");
  rt::installHelpPage(helpPagePath());
  rt::errorManager();
  // Before any file opens: where the files live.
  if (!rt::chooseStore(serverOption(), "Invoice.ini")) return;
  ready_ = true;
  registerFiles();
  if (!forJob) {
    // Missing files are created now, and one that cannot be opened is
    // reported now; the program goes on either way. Company has a start-up
    // step of its own.
    for (rt::FileManager* f : fileManagers())
      if (f != &company() && f->open() == rt::Level::Benign) f->close();
  }
  rt::settings().open("Invoice.ini");
  rt::setPlacementKept(true);  // every window keeps its placement here
  loadCompany(!forJob);
  drag_.atStart();
}

Services::~Services() {
  if (!ready_) return;
  drag_.atExit();
  // The settings file is written at every change, so closing it is all
  // that is left to do.
  rt::settings().close();
  rt::shutDownFiles();
  rt::leaveStore();
}

// The windows still open when the frame closed (a form with its reserved
// record among them) end before the files close.
std::function<void()> withServices(std::function<void()> main) {
  return [main = std::move(main)] {
    Services s;
    if (!s.ready()) return;
    main();
    rt::ui::endOtherThreads();
  };
}

std::function<void()> withJobServices(std::function<void()> main) {
  return [main = std::move(main)] {
    Services s(true);
    if (!s.ready()) return;
    main();
    rt::ui::endOtherThreads();
  };
}

}  // namespace inv
