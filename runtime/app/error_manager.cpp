/*
 * Builds the library's message table and turns a message id with its arguments into a message box.
 * show() looks the id up through def(), runs text and title through substitute(), and returns the
 * button that ui::message() reports. Beside the table sits a stack of procedure names for each
 * runtime thread, keyed by ui::thisThread(); ProcedureScope pushes and pops it, and substitute()
 * reads its top for %Procedure. A push and its pop must therefore run on the same runtime thread.
 */
#include "runtime/app/error_manager.h"

#include "runtime/ui/thread.h"

namespace rt {

using ui::Icon;

namespace {

// Ok is both the whole button set and the default, so a message built here can only be
// acknowledged.
MessageDef error(std::string title, std::string text, Icon icon = Icon::Exclamation) {
  return {std::move(title), std::move(text), icon, ui::Ok, ui::Ok};
}

// Questions that guard against damage default to No (Conventions).
MessageDef question(std::string title, std::string text, unsigned buttons, ui::Button dflt) {
  return {std::move(title), std::move(text), Icon::Exclamation, buttons, dflt};
}

}  // namespace

// Gives every Msg value an entry, which def() relies on: an enumerator added without a row here
// makes def(), text() and show() throw until define() supplies one.
ErrorManager::ErrorManager() {
  table_ = {
      {Msg::FileAccess, error("File Access Error", "File (%File) could not be opened.  Error: %ErrorText.", Icon::Hand)},
      {Msg::FileCreate, error("File Creation Error", "Error: (%ErrorText) creating %File.", Icon::Hand)},
      {Msg::ReadError, error("File Read Error", "An error (%ErrorText) was experienced when reading the %File file.", Icon::Hand)},
      {Msg::InsertError, error("Record Not Added", "An error (%ErrorText) was experienced when adding a record to the %File file.", Icon::Hand)},
      {Msg::UpdateError, error("Record Not Changed", "An error (%ErrorText) was experienced when changing a record in the %File file.", Icon::Hand)},
      {Msg::DuplicateKey, error("Duplicate Key Error", "Adding this record creates a duplicate entry for the key: %Message")},
      {Msg::AutoIncrement,
       question("Auto Increment Error", "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?",
                ui::Yes | ui::No, ui::Yes)},
      {Msg::FieldNotInFile, error("Field contents error", "The value of %Field must be found in the %Message file.")},
      {Msg::RangeError, error("Range Error", "The value of %Field must be in range %Message.")},
      {Msg::RestrictDelete,
       error("Referential Integrity Delete Error",
             "This record is referenced from the file %File. This record cannot be deleted while these references exist.")},
      {Msg::DeleteError,
       error("Record was not deleted", "An error (%ErrorText) was experienced when deleting a record from the %File file.", Icon::Hand)},
      {Msg::TransactionError,
       error("Transaction cancelled", "Error: (%ErrorText) attempting to frame the transaction on %File.", Icon::Hand)},
      {Msg::RecordChanged, error("Record Was Not Updated", "This record was changed by another station.")},
      {Msg::ConfirmDelete,
       question("Confirm Delete", "Are you sure you want to delete the highlighted record?", ui::Yes | ui::No, ui::No)},
      {Msg::SaveRecord,
       question("Save Record", "Do you want to save the changes to this record?", ui::Yes | ui::No | ui::Cancel, ui::Yes)},
      {Msg::ConfirmCancel, question("Changes will be lost!", "Are you sure you want to cancel?", ui::Yes | ui::No, ui::No)},
      {Msg::RecordAdded,
       question("Record Added", "This record has been added to the file. Do you want to add another record?", ui::Yes | ui::No,
                ui::Yes)},
      {Msg::InvalidRequest, error("Invalid Request", "This form cannot be used to %Message a record")},
  };
}

// Overwrites an existing entry or adds a missing one; a reference obtained earlier from def() then
// sees the new wording.
void ErrorManager::define(Msg id, MessageDef def) { table_[id] = std::move(def); }

// at() throws std::out_of_range for an id without an entry, where operator[] would insert a blank
// message.
const MessageDef& ErrorManager::def(Msg id) const { return table_.at(id); }

std::string ErrorManager::substitute(std::string_view text, const MsgArgs& args) const {
  // The first match wins. No name here is the start of another, so their order does not matter; a
  // new name that breaks this must stand before the shorter one.
  const std::pair<std::string_view, std::string> subs[] = {
      {"%File", args.file},
      {"%Field", args.field},
      {"%Message", args.message},
      {"%ErrorText", args.errorText},
      {"%ErrorCode", std::to_string(args.errorCode)},
      {"%Procedure", procedure()},
  };
  // One pass, so a substituted value that holds a '%' is never read again.
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool done = false;
    if (text[i] == '%')
      for (auto& [name, value] : subs)
        if (text.substr(i, name.size()) == name) {
          out += value;
          i += name.size();
          done = true;
          break;
        }
    // A '%' that begins no known name is copied as it stands, so "50% of" passes through
    // unchanged.
    if (!done) out += text[i++];
  }
  return out;
}

std::string ErrorManager::text(Msg id, const MsgArgs& args) const { return substitute(def(id).text, args); }

ui::Button ErrorManager::show(Msg id, const MsgArgs& args) {
  const MessageDef& d = def(id);
  return ui::message(text(id, args), substitute(d.title, args), d.icon, d.buttons, d.defaultButton);
}

// Bypasses the table and substitute(), so a "%File" inside the error text is shown literally. The
// title stays empty.
void ErrorManager::plain(std::string_view context, std::string_view errorText) {
  ui::message(std::string(context) + std::string(errorText), {}, Icon::None, ui::Ok, ui::Ok);
}

std::string ErrorManager::procedure() const {
  auto it = procedures_.find(ui::thisThread());
  // The innermost scope is at the back: with "Browse" and then "Update" pushed, the result is
  // "Update" until that is popped.
  return it == procedures_.end() || it->second.empty() ? std::string() : it->second.back();
}

void ErrorManager::pushProcedure(std::string name) { procedures_[ui::thisThread()].push_back(std::move(name)); }

void ErrorManager::popProcedure() {
  auto it = procedures_.find(ui::thisThread());
  if (it == procedures_.end()) return;
  if (!it->second.empty()) it->second.pop_back();
  // Dropping the empty stack keeps the map from collecting an entry for each thread that once had
  // a scope.
  if (it->second.empty()) procedures_.erase(it);
}

// Built on the first call, so static initialisers in other source files can use it too.
ErrorManager& errorManager() {
  static ErrorManager m;
  return m;
}

}  // namespace rt
