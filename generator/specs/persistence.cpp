/*
 * Stores a spec as one master record plus detail records and reads it back. A save opens both
 * files, asks before replacing, stamps the header and lets writeSpec do the writing inside one
 * transaction; a load gets the master record by ID, refills the lists with readLists and runs the
 * layout rules. The master file's record buffer is the model's header itself, and detail records
 * pass through the shared RD buffer. Reading a record therefore overwrites what was there, which
 * is why IDs and headers are copied before the file calls.
 */
#include "generator/specs/persistence.h"

#include "generator/specs/browses.h"
#include "generator/store/metafiles.h"
#include "runtime/core/datetime.h"
#include "runtime/data/fields.h"
#include "runtime/files/errors.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/request.h"

#include <cstring>
#include <filesystem>

namespace mvek {

namespace {

using rt::ui::Button;
using rt::ui::Icon;

void showError(const char* context, const rt::File& f) { rt::ui::message(std::string(context) + f.errorText()); }
// For transaction steps, which involve both files, so the text comes from the runtime's last error
// instead of one file's.
void showError(const char* context) { rt::ui::message(std::string(context) + rt::errorText()); }

bool askCreate() {
  return rt::ui::message(kFilesNotFoundText, kFilesNotFoundTitle, Icon::Exclamation, rt::ui::Yes | rt::ui::No,
                         rt::ui::No) == rt::ui::Yes;
}

// "OK to create?" answered Yes: an empty master file, and an empty detail
// file where there is none. Detail records already on disk stay: they
// belong to specs whose headers were lost with the master file, and the
// next save under such an ID removes them anyway.
void createSpecFiles(rt::File& master, rt::File& detail) {
  master.close();
  master.create();
  if (!std::filesystem::exists(detail.name())) {
    detail.close();
    detail.create();
  }
}

// The master file reads straight into the header being edited and writes straight from it. The
// destructor closes both files, so the early returns below need no close of their own.
struct Files {
  rt::File master, detail;
  explicit Files(SpecModel& m)
      : master(vekMasterLayout(), m.header, rt::Driver::Native, kVekMasterName),
        detail(vekDetailLayout(), &RD, rt::Driver::Native, kVekDetailName) {}
  ~Files() { close(); }
  void close() {
    master.close();
    detail.close();
  }
};

void stamp(rt::Date& date, rt::Time& time) {
  date = rt::toDateField(rt::today());
  time = rt::toTimeField(rt::clockNow());
}

// A date with day, month and year all zero counts as not yet stamped.
bool zero(const rt::Date& d) { return d.day == 0 && d.month == 0 && d.year() == 0; }

// Steps of a save inside its transaction. Each failure shows its message;
// the caller rolls back.
bool writeSpec(SpecModel& m, Files& f) {
  auto& rm = m.hdr();
  const auto id = rm.ReportId;
  // The add is tried first. When it fails, the get tells the cases apart: a record found under
  // this ID is replaced by the put, while none found means the add itself went wrong, and the
  // message says so.
  if (!f.master.add()) {
    // The get reads the stored record over the header buffer, so the edited header is kept here
    // and put back before the put; otherwise the old record would be written again.
    const VekMasterRec copy = rm;
    if (!f.master.get("KeyReportId")) {
      showError("While attempting to add the Report Spec...|", f.master);
      return false;
    }
    rm = copy;
    if (!f.master.put()) {
      showError("While attempting to replace the existing report spec...|", f.master);
      return false;
    }
  }
  // The old detail records, wherever their master went.
  f.detail.clear();
  // With the list and record numbers cleared, the key position lies before the first detail record
  // of this ID.
  RD.ReportId = id;
  if (!f.detail.setAt("KeyReportId")) {
    showError("While attempting to replace the existing report spec...|", f.detail);
    return false;
  }
  while (f.detail.next() && RD.ReportId == id) {
    if (!f.detail.del()) {
      showError("While attempting to replace the existing report spec...|", f.detail);
      return false;
    }
  }
  // The loop also ends when a read fails. Reaching another spec leaves no error and the end of the
  // file gives RecordNotAvailable; anything else must stop the save, or old records could remain
  // among the new ones.
  if (f.detail.errorCode() != rt::err::None && f.detail.errorCode() != rt::err::RecordNotAvailable) {
    showError("While attempting to replace the existing report spec...|", f.detail);
    return false;
  }
  for (int n = 1; n <= kStoredLists; ++n) {
    const size_t size = storedLists()[n - 1].layout().size;
    for (size_t i = 1; i <= listCount(m, n); ++i) {
      // Clearing for each entry keeps the tail of a longer entry out of the record of a shorter
      // one, as just `size` bytes are copied below.
      f.detail.clear();
      RD.ReportId = id;
      RD.QueueNo = n;
      RD.RecordNo = int(i);
      std::memcpy(RD.Data.b, listEntry(m, n, i), size);
      if (!f.detail.add()) {
        showError("While adding a Report Spec Detail record...|", f.detail);
        return false;
      }
    }
  }
  return true;
}

// Every list of spec `id` from the detail file, in record number order;
// gaps in the numbering close up.
void readLists(SpecModel& m, rt::File& detail, const rt::String<12>& id) {
  for (int n = 1; n <= kStoredLists; ++n) {
    // Emptied before the search, so a list with no records comes back empty instead of keeping the
    // entries of the spec edited before.
    listFree(m, n);
    detail.clear();
    RD.ReportId = id;
    RD.QueueNo = n;
    // Saved records are numbered from 1, so 0 positions before the first. Reading then runs until
    // the ID or the list number changes: list 10 ends where the first record of list 11 comes up.
    RD.RecordNo = 0;
    if (!detail.setAt("KeyReportId")) continue;
    while (detail.next() && RD.ReportId == id && RD.QueueNo.asInt() == n) listAppend(m, n, RD.Data.b);
  }
}

}  // namespace

bool saveSpec(SpecModel& m, const SaveOptions& options) {
  auto& rm = m.hdr();
  if (rm.ReportId.blank()) {
    rt::ui::message(kNoReportId);
    return false;
  }
  Files f(m);
  // A missing file is the one failure that leads to the create question. After No the second open
  // fails again, and the isOpen check below shows its message.
  if (!f.master.open(rt::ReadWriteDenyNone) && f.master.errorCode() == rt::err::FileNotFound) {
    if (askCreate()) createSpecFiles(f.master, f.detail);
    f.master.open(rt::ReadWriteDenyNone);
  }
  if (!f.master.isOpen()) {
    showError("While opening the VEK Master file...|", f.master);
    return false;
  }
  if (!f.detail.open(rt::ReadWriteDenyNone) && f.detail.errorCode() == rt::err::FileNotFound) {
    f.detail.close();
    f.detail.create();
    f.detail.open(rt::ReadWriteDenyNone);
  }
  if (!f.detail.isOpen()) {
    showError("While opening the VEK Detail file...|", f.detail);
    return false;
  }
  if (f.master.duplicateExists("KeyReportId") &&
      rt::ui::message(kSpecExistsText, kSpecExistsTitle, Icon::Exclamation, rt::ui::Yes | rt::ui::No,
                      rt::ui::No) != rt::ui::Yes)
    return false;

  // Taken before the stamps are set, so a failed save can hand back the header exactly as the user
  // left it.
  const VekMasterRec before = rm;
  // The created stamp follows the header, not the stored record: a cleared header saved over an
  // existing ID gets a new one.
  if (zero(rm.DateCreated)) stamp(rm.DateCreated, rm.TimeCreated);
  if (!options.keepModified || zero(rm.DateLastModified)) stamp(rm.DateLastModified, rm.TimeLastModified);

  if (!rt::beginTransaction({&f.master, &f.detail})) {
    showError("While attempting to add the Report Spec...|");
    rm = before;
    return false;
  }
  bool ok = writeSpec(m, f);
  if (ok && !rt::commitTransaction()) {
    showError("While adding a Report Spec Detail record...|");
    ok = false;
  }
  if (!ok) {
    // After a failed commit there may be no transaction left to roll back, hence the test.
    if (rt::inTransaction()) rt::rollbackTransaction();
    // Nothing was stored: the header keeps no stamp of this save.
    rm = before;
  }
  f.close();
  return ok;
}

bool loadSpec(SpecModel& m, const MetaFiles* meta) {
  auto& rm = m.hdr();
  const auto id = rm.ReportId;
  if (id.blank()) return false;
  Files f(m);
  if (!f.master.open(rt::ReadOnlyDenyNone)) {
    if (f.master.errorCode() == rt::err::FileNotFound) {
      // Even after Yes there is nothing to load from a new, empty master file, so the function
      // returns false either way.
      if (askCreate()) createSpecFiles(f.master, f.detail);
    } else {
      showError("While opening the VEK Master file...|", f.master);
    }
    return false;
  }
  if (!f.detail.open(rt::ReadOnlyDenyNone)) {
    showError("While opening the VEK Detail file...|", f.detail);
    return false;
  }
  if (!f.master.get("KeyReportId")) {
    showError("While getting the Report Spec Master record...|", f.master);
    // The header goes on naming the spec that was asked for. The lists are still untouched, as
    // they are read after this point.
    rm.ReportId = id;
    return false;
  }
  bool found = false;
  if (meta) {
    meta->files.clear();
    DBF.FileName = rm.MainFile;
    // A main file missing from the metafiles is reported but does not stop the load; it just
    // leaves a blank prefix blank.
    found = meta->files.get("ByFileName");
    if (!found) showError("While getting the Metafile record...|", meta->files);
  }
  if (rm.MainFilePrefix.blank() && found) rm.MainFilePrefix = DBF.Prefix;

  readLists(m, f.detail, id);
  if (rm.Description.blank()) rm.Description = rm.ReportTitle.view();
  m.showViewGeneratedCode = true;
  f.close();
  runFieldLayoutRules(m);
  return true;
}

bool readStoredSpec(SpecModel& m, std::string& error) {
  const auto id = m.hdr().ReportId;
  Files f(m);
  // The comma operator fills `error` first and then makes false the returned value.
  if (!f.master.open(rt::ReadOnlyDenyNone)) return error = std::string(kVekMasterName) + ": " + f.master.errorText(), false;
  if (!f.detail.open(rt::ReadOnlyDenyNone)) return error = std::string(kVekDetailName) + ": " + f.detail.errorText(), false;
  if (!f.master.get("KeyReportId")) {
    m.hdr().ReportId = id;
    return error = "no spec " + id.str() + " (" + f.master.errorText() + ")", false;
  }
  readLists(m, f.detail, id);
  return true;
}

bool loadReportSpec(SpecModel& m, const MetaFiles* meta) {
  // The browse reads its records into the master buffer, which is the
  // header being edited: a browse left without a choice puts it back.
  const VekMasterRec before = m.hdr();
  rt::globalRequest = rt::Request::Select;
  BrowseReportSpecs();
  VekMasterRec chosen = RM;
  if (rt::globalResponse != rt::Response::Completed || chosen.ReportId.blank()) {
    m.hdr() = before;
    if (m.header != &RM) RM = chosen;
    return false;
  }
  // Just the ID is taken from the browse; loadSpec reads the whole record again by key.
  m.hdr().ReportId = chosen.ReportId;
  return loadSpec(m, meta);
}

void createMissingSpecFiles() {
  namespace fs = std::filesystem;
  if (!fs::exists(kVekMasterName)) rt::File(vekMasterLayout(), &RM, rt::Driver::Native, kVekMasterName).create();
  if (!fs::exists(kVekDetailName)) rt::File(vekDetailLayout(), &RD, rt::Driver::Native, kVekDetailName).create();
  if (!fs::exists(kVekSetupName)) {
    rt::File setup(vekSetupLayout(), &SETUP, rt::Driver::Native, kVekSetupName);
    // Record 1 is added just after this function has made the file itself, so an existing setup
    // file keeps its values.
    if (setup.create() && setup.open(rt::ReadWriteDenyNone)) {
      setup.clear();
      SETUP.RecordNo = 1;
      setup.add();
    }
    setup.close();
  }
}

}  // namespace mvek
