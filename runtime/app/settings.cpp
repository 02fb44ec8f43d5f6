/*
 * Holds an INI file in memory as its lines of text, each marked as a section header, a key or
 * neither, so that comments and blank lines survive an edit. Lookups go through the lines from the
 * top, ignore case and take the first match. A call that changes a line writes the whole file
 * again. The placement functions build on this: they store a window's geometry in the shared
 * settings() file, in a section named after the procedure, and do nothing until that file has been
 * opened.
 */
#include "runtime/app/settings.h"

#include "runtime/ui/window.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace rt {

namespace {

// Returns a view into the caller's text, which must outlive it. The casts are needed because
// isspace() is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// Drops whatever was loaded before. A missing file opens as an empty one, and the first put()
// creates it.
bool IniFile::open(std::string path) {
  close();
  path_ = std::move(path);
  lines_.clear();
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    // Missing is fine; anything else that exists but will not read is not.
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (f) {
      std::fclose(f);
      return false;
    }
    open_ = true;
    return true;
  }
  std::string text;
  while (std::getline(in, text)) {
    // Binary reading leaves the '\r' of a CRLF ending in the text. It is removed here because
    // write() ends each line with CRLF itself; a file with plain LF endings is converted at its
    // first write.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line l{text, {}, {}};
    auto t = trim(text);
    if (!t.empty() && t.front() == '[') {
      auto close = t.find(']');
      // "[ Main ]" gives "Main". Without a closing bracket the rest of the line is the name, so
      // "[Main" gives the same.
      l.section = std::string(trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
      if (l.section.empty()) l.section = " ";  // "[]" is a header all the same
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
      // The first '=' divides the line: "a=b=c" has the key "a" and the value "b=c". A line
      // without one gets no key and is just carried along.
      auto eq = t.find('=');
      if (eq != std::string_view::npos) l.key = std::string(trim(t.substr(0, eq)));
    }
    lines_.push_back(std::move(l));
  }
  open_ = true;
  return true;
}

void IniFile::close() {
  open_ = false;
  lines_.clear();
}

int IniFile::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!lines_[i].section.empty() && sameName(lines_[i].section, section)) return int(i);
  return -1;
}

// Gives the place for a new key: behind the section's last key, ahead of blank lines or comments
// that follow it. With the header at 0, keys at 1 and 2 and a blank line at 3, the result is 3. A
// section without keys gives header + 1.
int IniFile::sectionEnd(int header) const {
  int end = header + 1;
  int lastKey = header;
  for (; end < int(lines_.size()) && lines_[size_t(end)].section.empty(); ++end)
    if (!lines_[size_t(end)].key.empty()) lastKey = end;
  return lastKey + 1;
}

int IniFile::findKey(std::string_view section, std::string_view key) const {
  int h = findSection(section);
  if (h < 0) return -1;
  for (size_t i = size_t(h) + 1; i < lines_.size() && lines_[i].section.empty(); ++i)
    if (!lines_[i].key.empty() && sameName(lines_[i].key, key)) return int(i);
  return -1;
}

// The default stands in for a missing key only; "Key=" with nothing behind it returns an empty
// string.
std::string IniFile::get(std::string_view section, std::string_view key, std::string_view dflt) const {
  int i = findKey(section, key);
  if (i < 0) return std::string(dflt);
  std::string_view t = lines_[size_t(i)].text;
  return std::string(trim(t.substr(t.find('=') + 1)));
}

bool IniFile::has(std::string_view section, std::string_view key) const { return findKey(section, key) >= 0; }

// An identical line returns true without touching the disk. Otherwise the whole line is replaced,
// so spaces around the '=' are lost. False means that the file was not written, while the change
// remains in memory.
bool IniFile::put(std::string_view section, std::string_view key, std::string_view value) {
  std::string text = std::string(key) + "=" + std::string(value);
  int i = findKey(section, key);
  if (i >= 0) {
    if (lines_[size_t(i)].text == text) return true;
    lines_[size_t(i)].text = text;
  } else {
    int h = findSection(section);
    if (h < 0) {
      // Sets a new section off with a blank line, unless the file is empty or already ends with
      // one.
      if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back({"", {}, {}});
      lines_.push_back({"[" + std::string(section) + "]", std::string(section), {}});
      lines_.push_back({text, {}, std::string(key)});
    } else {
      lines_.insert(lines_.begin() + sectionEnd(h), Line{text, {}, std::string(key)});
    }
  }
  return write();
}

bool IniFile::remove(std::string_view section, std::string_view key) {
  int i = findKey(section, key);
  if (i < 0) return true;
  lines_.erase(lines_.begin() + i);
  return write();
}

// Takes out everything up to the next header, comments and blank lines included. A section that is
// not there counts as removed.
bool IniFile::removeSection(std::string_view section) {
  int h = findSection(section);
  if (h < 0) return true;
  int end = h + 1;
  while (end < int(lines_.size()) && lines_[size_t(end)].section.empty()) ++end;
  lines_.erase(lines_.begin() + h, lines_.begin() + end);
  return write();
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (!l.section.empty()) out.push_back(l.section);
  return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  int h = findSection(section);
  if (h < 0) return out;
  for (size_t i = size_t(h) + 1; i < lines_.size() && lines_[i].section.empty(); ++i)
    if (!lines_[i].key.empty()) out.push_back(lines_[i].key);
  return out;
}

// Writes the full text to a temporary file first, so the old file stays untouched if writing
// fails.
bool IniFile::write() const {
  if (!open_ || path_.empty()) return false;
  std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (auto& l : lines_) out << l.text << "\r\n";
    // Errors such as a full disk may show up only when the buffer is written out, hence the flush
    // before the test. The block then closes the stream ahead of the rename.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

IniFile& settings() {
  static IniFile ini;
  return ini;
}

// ------------------------------------------------------------ placement ----

namespace {
// Consulted by restorePlacement() and keepPlacement(); savePlacement() and loadPlacement() work
// regardless of it.
bool placementsKept = true;
}  // namespace

void setPlacementKept(bool on) { placementsKept = on; }
bool placementKept() { return placementsKept; }

// A minimized window saves nothing, so the last stored placement stands. A maximized one saves
// just that fact and leaves the stored position and size alone.
void savePlacement(IniFile& ini, std::string_view section, const Placement& p, bool resizable) {
  if (p.minimized) return;
  ini.put(section, "Maximize", p.maximized ? "Yes" : "No");
  if (p.maximized) return;
  ini.put(section, "XPos", std::to_string(p.x));
  ini.put(section, "YPos", std::to_string(p.y));
  if (resizable) {
    ini.put(section, "Width", std::to_string(p.w));
    ini.put(section, "Height", std::to_string(p.h));
  }
}

std::optional<Placement> loadPlacement(const IniFile& ini, std::string_view section, bool resizable,
                                       const Placement& current) {
  // Width and Height count as a stored placement only for a resizable window.
  if (!ini.has(section, "Maximize") && !ini.has(section, "XPos") && !ini.has(section, "YPos") &&
      !(resizable && (ini.has(section, "Width") || ini.has(section, "Height"))))
    return std::nullopt;
  // Starts from the current geometry, so a key that is missing keeps its present value. A
  // maximized window returns with the current position and size.
  Placement p = current;
  p.minimized = false;
  p.maximized = sameName(ini.get(section, "Maximize"), "Yes");
  if (p.maximized) return p;
  auto number = [&](std::string_view key, int& v) {
    std::string s = ini.get(section, key);
    if (s.empty()) return;
    try {
      // stoi() reads leading digits, so "120px" gives 120. Text without a number, or a number too
      // large for int, throws and leaves v unchanged.
      v = std::stoi(s);
    } catch (const std::exception&) {
      // A hand-edited value that is not a number keeps the opening geometry.
    }
  };
  number("XPos", p.x);
  number("YPos", p.y);
  if (resizable) {
    number("Width", p.w);
    number("Height", p.h);
  }
  return p;
}

// True only when a stored placement was found and applied; otherwise the window stays where it
// opened.
bool restorePlacement(ui::Window& w, std::string_view procedure) {
  if (!settings().isOpen() || !placementKept()) return false;
  auto p = loadPlacement(settings(), procedure, w.desc().isResizable, w.placement());
  if (p) w.setPlacement(*p);
  return p.has_value();
}

void keepPlacement(const ui::Window& w, std::string_view procedure) {
  if (settings().isOpen() && placementKept()) savePlacement(settings(), procedure, w.placement(), w.desc().isResizable);
}

}  // namespace rt
