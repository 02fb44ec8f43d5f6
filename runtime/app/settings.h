// Settings service: the program's INI file and window placement.
//
// A program opens its settings file once at start and closes it at exit:
//
//   rt::settings().open("Invoice.ini");
//   ...
//   rt::settings().close();
//
// Values live in sections of "Key=Value" lines. Sections and keys are found
// without regard to case, as INI files always have been. Every put() is
// written to disk at once (through a temporary file and a rename), so a crash
// loses nothing already stored and other programs see the value.
//
// Window placement is kept under the procedure's name. A procedure saves it
// when its window closes and applies it when the window opens:
//
//   rt::Placement p = window.placement();
//   rt::savePlacement(rt::settings(), "BrowseCustomers", p, /*resizable=*/true);
//   if (auto saved = rt::loadPlacement(rt::settings(), "BrowseCustomers", true)) ...
//
// Browses and forms of the class library do this themselves; other windows
// (a frame, a splash) call the two window helpers:
//
//   w.open();  rt::restorePlacement(w, "SplashScreen");  ...  rt::keepPlacement(w, "SplashScreen");
#pragma once

#include "runtime/ui/state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

namespace ui {
class Window;
}

class IniFile {
 public:
  // Reads the file if it exists; a missing file is an empty one that is
  // created by the first put(). Returns false only when an existing file
  // cannot be read.
  bool open(std::string path);
  void close();
  bool isOpen() const { return open_; }
  const std::string& path() const { return path_; }

  std::string get(std::string_view section, std::string_view key, std::string_view dflt = {}) const;
  bool has(std::string_view section, std::string_view key) const;
  // Stores and writes the file. False when the file cannot be written (the
  // value is kept in memory all the same).
  bool put(std::string_view section, std::string_view key, std::string_view value);
  bool remove(std::string_view section, std::string_view key);
  bool removeSection(std::string_view section);

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

 private:
  // Lines are kept as read, so comments and order survive an update.
  struct Line {
    std::string text;     // the line as it stands in the file
    std::string section;  // for a section header: its name
    std::string key;      // for a key line: its key (value follows '=')
  };
  bool write() const;
  int findSection(std::string_view section) const;                      // header line or -1
  int findKey(std::string_view section, std::string_view key) const;    // key line or -1
  int sectionEnd(int header) const;                                     // line after its last key

  std::string path_;
  bool open_ = false;
  std::vector<Line> lines_;
};

// The program-wide settings file.
IniFile& settings();

using ui::Placement;

// Writes "Maximize" ("Yes"/"No"), and unless maximised "XPos", "YPos" and,
// for a resizable window, "Width" and "Height". A minimised window writes
// nothing: its section keeps what an earlier close left there.
void savePlacement(IniFile& ini, std::string_view section, const Placement& p, bool resizable);

// The placement to apply when the window opens, or nothing when the section
// holds none. Values that are absent keep those of `current` (the window's
// opening geometry): position and size are applied only when present, the
// size only for a resizable window.
std::optional<Placement> loadPlacement(const IniFile& ini, std::string_view section, bool resizable,
                                       const Placement& current = {});

// The same for an open window, under its procedure's name, resizable as its
// description says; only while the settings file is open and the program
// keeps placements. restorePlacement() returns true when it applied one.
bool restorePlacement(ui::Window& w, std::string_view procedure);
void keepPlacement(const ui::Window& w, std::string_view procedure);

// Whether browses and forms keep their placement in the settings file: on
// unless the program turns it off (a program whose windows store nothing).
void setPlacementKept(bool on);
bool placementKept();

}  // namespace rt
