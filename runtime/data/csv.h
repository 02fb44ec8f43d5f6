// Records as comma-separated values: the one writer and reader the BASIC
// driver, the file dumps and every command that prints CSV share.
//
//   out << csv::header(l) << "\n";                 // CUS:Number,CUS:Name,CUS:Since
//   out << csv::record(l, &CUS) << "\n";           // 17,"Smith, ""Jr""",739447
//
//   csv::Reader r(l);                              // a record back, in pieces
//   r.feed(piece);  ...
//   std::string fault = csv::store(l, &CUS, r.finish());
//
// The form: a header of the fields as PREFIX:Name; text (STRING and GROUP)
// quoted, embedded quotes doubled, trailing blanks cut; numbers in plain
// decimal with the field's places; a DATE as its day number and a TIME as
// its clock value (0 for none; runtime/core/datetime.h). Nothing here ends
// a line: the BASIC driver ends records with CR LF, listings with LF.
//
// Reading takes quoted or bare columns. A quoted column may hold commas,
// doubled quotes and line ends; text after its closing quote is dropped. A
// bare column is kept as it stands, blanks and all.
#pragma once

#include "runtime/data/layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt::csv {

std::string header(const Layout& l);
std::string record(const Layout& l, const void* rec);
// record() appended to `out`, for writers that gather many records.
void appendRecord(std::string& out, const Layout& l, const void* rec);

// The columns of one record, fed in pieces of any size (a record may span
// reads). With a layout each column keeps what its field can hold (a
// text field's size, a number's longest sensible text) and columns past the
// fields are dropped, so a record of any length costs little.
class Reader {
 public:
  Reader() = default;
  explicit Reader(const Layout& l);

  void feed(std::string_view piece);
  // The columns of the record fed since the last finish(); with a layout no
  // more than its fields. The next feed() starts the next record.
  const std::vector<std::string>& finish();

 private:
  enum class State { Start, Bare, Quoted, QuoteSeen, Stray };
  void keep(const char* p, size_t n);
  void endColumn();

  const Layout* layout_ = nullptr;
  std::vector<std::string> columns_;
  size_t column_ = 0;
  State state_ = State::Start;
  bool done_ = false;
};

// The columns of one whole record.
std::vector<std::string> split(std::string_view record);

// Stores columns into the layout's fields in order (text as it is, numbers
// parsed; fields past the columns untouched). Returns what was wrong with
// the first column its field refused ("CUS:Since: not a day number ..."),
// empty when every column was stored.
std::string store(const Layout& l, void* rec, const std::vector<std::string>& columns);

}  // namespace rt::csv
