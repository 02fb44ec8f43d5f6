// The error manager: the class library's message table and the program's
// standard error messages.
//
// Each message has a title, a text, an icon and buttons. Texts name what
// they are about with substitutions filled from MsgArgs:
//   %File       the file's display name      %Field      the field's description
//   %Message    the message's own detail     %ErrorText  the runtime's error text
//   %ErrorCode  the runtime's error code     %Procedure  the procedure whose window is open
//
//   auto b = rt::errorManager().show(rt::Msg::ConfirmDelete);
//   if (b == rt::ui::Yes) ...
//   rt::errorManager().show(rt::Msg::DuplicateKey, {.message = "CUS:KeyCustNumber"});
//
// A procedure names itself while its window is open, once per runtime
// thread, so messages and help know where they come from:
//
//   rt::ProcedureScope scope("BrowseCustomers");
//
// The plain message of the Conventions is a context sentence ending in "|"
// followed by the runtime's error text, with an OK button:
//
//   if (!file.open()) rt::errorManager().plain("While opening the Files file...|", file.errorText());
#pragma once

#include "runtime/ui/dialogs.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The messages of the class library.
enum class Msg {
  FileAccess,         // "File Access Error"
  FileCreate,         // "File Creation Error"
  ReadError,          // a read failed for another reason than "not found"
  InsertError,        // an add failed for another reason than a duplicate
  UpdateError,        // a rewrite failed for another reason than a change by another station
  DuplicateKey,       // "Duplicate Key Error"
  AutoIncrement,      // "Auto Increment Error"
  FieldNotInFile,     // "Field contents error"
  RangeError,         // "Range Error"
  RestrictDelete,     // "Referential Integrity Delete Error"
  DeleteError,        // "Record was not deleted"
  TransactionError,   // "Transaction cancelled"
  RecordChanged,      // "Record Was Not Updated"
  ConfirmDelete,      // "Confirm Delete"
  SaveRecord,         // "Save Record" (Yes, No, Cancel)
  ConfirmCancel,      // "Changes will be lost!" (Yes, No)
  RecordAdded,        // "Record Added ... add another?"
  InvalidRequest,     // "Invalid Request"
};

struct MessageDef {
  std::string title;
  std::string text;
  ui::Icon icon = ui::Icon::Exclamation;
  unsigned buttons = ui::Ok;
  ui::Button defaultButton = ui::Ok;
};

struct MsgArgs {
  std::string file;
  std::string field;
  std::string message;
  std::string errorText;
  int errorCode = 0;
};

class ErrorManager {
 public:
  ErrorManager();

  // Replaces a message of the table (a program's own wording).
  void define(Msg id, MessageDef def);
  const MessageDef& def(Msg id) const;

  // The message's text with its substitutions made.
  std::string text(Msg id, const MsgArgs& args = {}) const;
  std::string substitute(std::string_view text, const MsgArgs& args) const;
  // Shows the message and returns the button pressed.
  ui::Button show(Msg id, const MsgArgs& args = {});
  // The Conventions' plain message: `context` (ending in "|") followed by
  // the error text, with an OK button.
  void plain(std::string_view context, std::string_view errorText);

  // The procedure of the calling runtime thread's open window; "" if none.
  std::string procedure() const;
  void pushProcedure(std::string name);
  void popProcedure();

 private:
  std::map<Msg, MessageDef> table_;
  std::map<int, std::vector<std::string>> procedures_;  // by runtime thread
};

// The program's error manager.
ErrorManager& errorManager();

// Names the calling procedure to the error manager while it lives.
class ProcedureScope {
 public:
  explicit ProcedureScope(std::string name) { errorManager().pushProcedure(std::move(name)); }
  ~ProcedureScope() { errorManager().popProcedure(); }
  ProcedureScope(const ProcedureScope&) = delete;
  ProcedureScope& operator=(const ProcedureScope&) = delete;
};

}  // namespace rt
