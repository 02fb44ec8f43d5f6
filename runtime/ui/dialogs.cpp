/*
 * Turns each dialog into a plain call that returns its answer. The public functions copy their
 * arguments into a request and give it to ask(), which hands it to the backend with a callback and
 * suspends the calling thread until the callback has stored an answer and woken it. When the wait
 * ends unanswered, the callers fall back to a result of their own. waitForClose() follows the same
 * pattern with a flag in place of a value.
 */
#include "runtime/ui/dialogs.h"

#include "runtime/ui/backend.h"
#include "runtime/ui/scheduler.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace rt::ui {

const char* iconName(Icon i) {
  switch (i) {
    case Icon::None: return "none";
    case Icon::Information: return "information";
    case Icon::Exclamation: return "exclamation";
    case Icon::Question: return "question";
    case Icon::Hand: return "hand";
  }
  return "?";
}

const char* buttonName(Button b) {
  switch (b) {
    case NoButton: return "none";
    case Ok: return "OK";
    case Yes: return "Yes";
    case No: return "No";
    case Abort: return "Abort";
    case Retry: return "Retry";
    case Ignore: return "Ignore";
    case Cancel: return "Cancel";
    case Help: return "Help";
  }
  return "?";
}

// Starts with one empty line, so an empty text still gives one line, and "a||b" gives three with
// the middle one empty.
std::vector<std::string> MessageRequest::lines() const {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '|') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

namespace {

Backend& need() {
  Backend* b = backend();
  if (!b) throw std::logic_error("dialogs need a backend (setBackend)");
  return *b;
}

// Sends a request and waits for its answer. The answer lives on the heap:
// a thread ended while its dialog is up leaves the backend's callback
// writing to a value that still exists.
template <class T, class Send>
std::optional<T> ask(Send send) {
  Backend& b = need();
  auto answer = std::make_shared<std::optional<T>>();
  // Taken now, because the callback may run while another thread, or none, is current.
  ThreadId me = thisThread();
  detail::flushDisplays();
  send(b, [answer, me](T v) {
    *answer = std::move(v);
    detail::wake(me);
  });
  // Being woken is not enough: the wait goes by the stored answer.
  if (!detail::waitUntil([answer] { return answer->has_value(); })) return std::nullopt;
  return *answer;
}

bool fileDialog(std::string_view title, std::string_view patterns, Binding path, bool save) {
  FileRequest r;
  r.title = std::string(title);
  r.patterns = std::string(patterns);
  r.startIn = path.text();
  r.save = save;
  auto got = ask<std::optional<std::string>>([&](Backend& b, auto cb) { b.fileDialog(r, cb); });
  // Two layers: the outer one is empty when the wait ended unanswered, the inner one when the user
  // cancelled.
  if (!got || !*got) return false;
  return path.setText(**got);
}

}  // namespace

Button message(std::string_view text, std::string_view caption, Icon icon, unsigned buttons,
               Button defaultButton) {
  MessageRequest r;
  r.text = std::string(text);
  r.caption = std::string(caption);
  r.icon = icon;
  r.buttons = buttons ? buttons : unsigned(Ok);
  // A default that is not offered gives way to the lowest set bit: Yes|No|Cancel is 70 (binary
  // 1000110), which leaves 2, Yes.
  if (defaultButton == NoButton || !(r.buttons & defaultButton))
    defaultButton = Button(r.buttons & (~r.buttons + 1));  // the first offered
  r.defaultButton = defaultButton;
  auto got = ask<Button>([&](Backend& b, auto cb) { b.messageBox(r, cb); });
  return got ? *got : (r.buttons & Cancel ? Cancel : r.defaultButton);
}

bool openFile(std::string_view title, std::string_view patterns, Binding path) {
  return fileDialog(title, patterns, path, false);
}

bool saveFile(std::string_view title, std::string_view patterns, Binding path) {
  return fileDialog(title, patterns, path, true);
}

bool chooseFont(Font& font, std::string_view title) {
  FontRequest r{std::string(title), font};
  auto got = ask<std::optional<Font>>([&](Backend& b, auto cb) { b.fontDialog(r, cb); });
  if (!got || !*got) return false;
  font = **got;
  return true;
}

bool printerSetup() {
  auto got = ask<bool>([](Backend& b, auto cb) { b.printerSetup(cb); });
  return got && *got;
}

// Separators stay in the list as entries of their own, and the backend's number is returned
// unchanged, so the backend must leave them out of its count.
int popup(std::string_view items) {
  std::vector<std::string> v(1);
  for (char c : items) {
    if (c == '|') v.emplace_back();
    else v.back() += c;
  }
  auto got = ask<int>([&](Backend& b, auto cb) { b.popupMenu(v, cb); });
  return got ? *got : 0;
}

void setClipboard(std::string_view text) { need().setClipboard(std::string(text)); }
std::string clipboard() { return need().clipboard(); }

void waitForClose(const std::function<void(std::function<void()>)>& show) {
  // On the heap, as ask()'s answer: a window closing after its thread
  // ended still has a flag to set.
  auto closed = std::make_shared<bool>(false);
  ThreadId me = thisThread();
  detail::flushDisplays();
  show([closed, me] {
    if (*closed) return;
    *closed = true;
    detail::wake(me);
  });
  detail::waitUntil([closed] { return *closed; });
}

}  // namespace rt::ui
