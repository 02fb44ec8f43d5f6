/*
 * Keeps a list of queried fields with the text typed for them, and turns that text into one filter
 * expression. ask() edits copies in a dialog and stores them back on OK, setValue() and clear()
 * change the stored text directly, and filter() reads whatever is stored at that moment. The
 * translation of one entry sits in condition(), which needs no object and depends on its arguments
 * alone.
 */
#include "runtime/app/qbe.h"

#include "runtime/app/expression.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <cctype>

namespace rt {

QueryByExample::QueryByExample(std::string title) : title_(std::move(title)) {}

QueryByExample& QueryByExample::field(std::string title, std::string_view picture, std::string expression,
                                      bool numeric) {
  // The text lives behind a pointer, so its address stays the same when fields_ grows and moves
  // its elements.
  fields_.push_back({std::move(title), std::string(picture), std::move(expression), numeric,
                     std::make_unique<std::string>()});
  return *this;
}

std::string QueryByExample::condition(std::string_view expression, std::string_view typed, bool numeric) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return {};
  static const std::string_view ops[] = {"<>", "<=", ">=", "=", "<", ">", "~"};
  std::string op;
  // The first match wins, so the two-character operators must stand before their one-character
  // prefixes: otherwise "<=5" would be read as "<" with the value "=5".
  for (auto o : ops)
    if (typed.substr(0, o.size()) == o) {
      op = std::string(o);
      typed.remove_prefix(o.size());
      while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
      break;
    }
  std::string value(typed);
  std::string ex(expression);
  std::string upperEx = ex;
  for (auto& c : upperEx) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (upperEx.rfind("UPPER(", 0) == 0)
    for (auto& c : value) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (numeric) {
    Dec d;
    // Text the strict parse refuses goes through parse(), so the condition is built from a number
    // and not from the raw typed text.
    if (!Dec::parseStrict(value, d)) d = Dec::parse(value);
    if (op.empty() || op == "~") op = "=";
    return ex + " " + op + " " + d.str();
  }
  if (op == "~") return "INSTRING(" + quoteText(value) + "," + ex + ",1,1) > 0";
  // The length is that of the trimmed value before quoting: typing "ab" against
  // UPPER(PRO:Description) compares SUB(UPPER(PRO:Description),1,2) with the quoted text AB.
  if (op.empty()) return "SUB(" + ex + ",1," + std::to_string(value.size()) + ") = " + quoteText(value);
  return ex + " " + op + " " + quoteText(value);
}

std::string QueryByExample::filter() const {
  std::string out;
  for (auto& f : fields_) {
    std::string c = condition(f.expression, *f.value, f.numeric);
    if (c.empty()) continue;
    // Each condition gets its own parentheses so that an operator inside a field's expression
    // cannot regroup across the AND.
    out += (out.empty() ? "" : " AND ") + ("(" + c + ")");
  }
  return out;
}

void QueryByExample::clear() {
  for (auto& f : fields_) f.value->clear();
}

std::vector<std::string> QueryByExample::values() const {
  std::vector<std::string> v;
  for (auto& f : fields_) v.push_back(*f.value);
  return v;
}

void QueryByExample::setValue(size_t field, std::string v) { *fields_.at(field).value = std::move(v); }

bool QueryByExample::ask() {
  namespace ctl = ui::ctl;
  // The form edits copies: Cancel leaves the query as it was.
  std::vector<std::string> typed = values();
  ui::WindowDesc d(title_, ui::WindowKind::Dialog);
  int y = 8, width = 60;
  for (auto& f : fields_) width = std::max(width, int(f.title.size()) * 4 + 16);
  int entryW = 0;
  // Entries share the width of the widest picture, at 4 units a character within 40 to 200: a
  // 30-character picture asks for 120.
  for (auto& f : fields_) entryW = std::max(entryW, std::clamp(Picture(f.picture).width() * 4, 40, 200));
  for (size_t i = 0; i < fields_.size(); ++i) {
    d.add(ctl::prompt(fields_[i].title + ":").at(8, y, width - 8, 10));
    // The entry edits typed[i] in place, so typed must keep its size and outlive the window.
    d.add(ctl::entry("?QBE:" + std::to_string(i + 1), fields_[i].picture, typed[i]).at(width + 4, y, entryW, 10));
    y += 14;
  }
  int w = width + entryW + 12;
  d.add(ctl::button("?OK", "OK").defaultButton().at(w - 138, y + 6, 40, 14))
      .add(ctl::button("?CLEAR", "&Clear").at(w - 94, y + 6, 40, 14))
      .add(ctl::button("?CANCEL", "Cancel").cancelButton().at(w - 50, y + 6, 40, 14));
  d.at(0, 0, w, y + 28);
  d.centred = true;
  ui::Window win(d);
  win.open();
  bool ok = false;
  while (auto e = win.accept()) {
    if (e.accepted("?OK")) {
      ok = true;
      win.close();
    } else if (e.accepted("?CANCEL")) {
      win.close();
    } else if (e.accepted("?CLEAR")) {
      for (auto& t : typed) t.clear();
      win.display();
    }
  }
  if (ok)
    for (size_t i = 0; i < fields_.size(); ++i) *fields_[i].value = typed[i];
  return ok;
}

}  // namespace rt
