// Calls that suspend the calling runtime thread until the user answers.
// Other threads' windows stay live meanwhile. Called outside any runtime
// thread (start-up code), they run the backend's loop until answered.
#pragma once

#include "runtime/ui/binding.h"
#include "runtime/ui/description.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

enum class Icon { None, Information, Exclamation, Question, Hand };
const char* iconName(Icon i);

// Buttons of a message box; a set of them is an or-ed unsigned.
enum Button : unsigned {
  NoButton = 0, Ok = 1, Yes = 2, No = 4, Abort = 8, Retry = 16, Ignore = 32, Cancel = 64,
  Help = 128,
};
const char* buttonName(Button b);  // "OK", "Yes", ...

struct MessageRequest {
  std::string text;                 // as given: "|" marks a line break
  std::string caption;
  Icon icon = Icon::None;
  unsigned buttons = Ok;
  Button defaultButton = Ok;
  std::vector<std::string> lines() const;  // text split at each "|"
};

// Shows a message box and returns the button pressed. Closing the box
// without a button gives Cancel when offered, else the default button.
// With no default given (NoButton), the first offered button is the
// default. An empty button set means Ok.
Button message(std::string_view text, std::string_view caption = {}, Icon icon = Icon::None,
               unsigned buttons = Ok, Button defaultButton = NoButton);

struct FileRequest {
  std::string title;
  // "*.txd", or pairs "TXD files|*.txd|All files|*.*"
  std::string patterns;
  std::string startIn;   // a file or directory to start from
  bool save = false;
};

// Open and save dialogs. Start from the bound value's text; on OK the chosen
// path goes into it and the call returns true; cancelling leaves it unchanged
// and returns false.
bool openFile(std::string_view title, std::string_view patterns, Binding path);
bool saveFile(std::string_view title, std::string_view patterns, Binding path);

struct FontRequest {
  std::string title;
  Font font;
};
// On OK stores the chosen font into `font` and returns true.
bool chooseFont(Font& font, std::string_view title = {});

// The printer set-up dialog; true when the user confirmed it.
bool printerSetup();

// A pop-up menu at the pointer: "Insert|Change|-|&Expand All", "-" a
// separator. Returns the chosen item counted 1.. without separators, 0 when
// dismissed.
int popup(std::string_view items);

void setClipboard(std::string_view text);
std::string clipboard();

// Waits for a window of the backend's own making (the print preview) as for
// a message box: show(done) opens it and returns at once, and the window
// calls done() from the main loop when it closes (calls after the first do
// nothing). Other threads' windows stay live meanwhile. While the thread is
// being ended the wait throws ThreadEnd: what show() opened is then the
// caller's to close, from a guard object's destructor.
void waitForClose(const std::function<void(std::function<void()> done)>& show);

}  // namespace rt::ui
