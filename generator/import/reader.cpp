#include "generator/import/reader.h"

#include <algorithm>

namespace mvek {

namespace {

constexpr size_t kDataSize = 200;
constexpr size_t kNone = 0;

// A size written as text: after any blanks and a sign, the digits at the
// start count and whatever follows them is ignored, a decimal point too
// (STRING(5.5) is 5 bytes, not 6). Digits past what any field can hold stop
// counting, so a long run of them cannot overflow; the store that follows
// refuses the value.
int64_t numberIn(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  int64_t v = 0;
  constexpr int64_t kCap = int64_t(1) << 40;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(kCap, v * 10 + (text[i] - '0'));
  return negative ? -v : v;
}

class Reader {
 public:
  Reader(LineSource& src, ImportLists& lists, ImportTotals& totals, const ImportProgress& progress)
      : src_(src), q_(lists), totals_(totals), progress_(progress) {}

  ReadOutcome run() {
    ReadOutcome out;
    try {
      loop();
    } catch (const ImportOverflow& e) {
      out.ok = false;
      out.line = totals_.Read.asInt();
      out.problem = e.what();
    }
    return out;
  }

 private:
  // ---- positions in TXD:Data, 1-based as in the rules; 0 = not found ----
  std::string_view data() const { return txd_.Data.raw(); }

  size_t find(std::string_view what, size_t from = 1) const {
    if (from == 0) from = 1;
    if (from > kDataSize) return kNone;
    auto p = data().find(what, from - 1);
    return p == std::string_view::npos ? kNone : p + 1;
  }

  // data[a : b], inclusive; empty when b < a, clipped at the end.
  std::string_view sub(size_t a, size_t b) const {
    if (a == 0) a = 1;
    if (b > kDataSize) b = kDataSize;
    if (a > b) return {};
    return data().substr(a - 1, b - a + 1);
  }

  bool startsWith(std::string_view what) const { return data().substr(0, what.size()) == what; }
  char at(size_t pos) const { return pos >= 1 && pos <= kDataSize ? data()[pos - 1] : ' '; }

  // Reads the next line into TXD:Data and counts it; false at the end.
  bool readLine() {
    std::string_view line;
    if (!src_.next(line)) return false;
    txd_.Data.assign(line);
    addOne(totals_.Read, "TOTAL:Read");
    shown();
    return true;
  }

  void shown() {
    if (progress_) progress_(totals_);
  }

  void loop() {
    while (readLine()) {
      if (find("FILE,DRIVER(")) {
        addOne(totals_.Files, "TOTAL:Files");
        shown();
        fileStatement();
      } else if (find("KEY(")) {
        addOne(totals_.Keys, "TOTAL:Keys");
        shown();
        keyStatement();
      } else if (startsWith("[SCREENCONTROLS]")) {
        if (!fieldBlock()) return;  // the export ended inside the block
      }
    }
  }

  void fileStatement() {
    auto& f = q_.FILEQ.buf;
    f = FileQEntry{};
    size_t p = find("FILE,DRIVER(");
    f.Name = sub(1, p - 1);
    size_t d = find("DRIVER(") + 8;
    size_t quote = find("'", d);
    if (quote) f.Driver = sub(d, quote - 1);
    if (size_t pre = find("PRE(")) {
      size_t r = pre + 4;
      if (size_t s = find(")", r)) f.Prefix = sub(r, s - 1);
    }
    storeWhole(f.No, fileNo_, "FILEQ:No");
    ++fileNo_;
    q_.FILEQ.add();
    keyNo_ = 1;
    fieldNo_ = 1;
  }

  void keyStatement() {
    const auto& file = q_.FILEQ.buf;
    auto& k = q_.KEYQ.buf;
    k = KeyQEntry{};
    size_t kp = find("KEY(");
    k.Name = sub(1, kp - 1);
    k.FileName = file.Name;
    storeWhole(k.No, keyNo_, "KEYQ:No");
    storeWhole(k.WithDups, find(",DUP") ? 1 : 0, "KEYQ:WithDups");
    ++keyNo_;
    q_.KEYQ.add();
    componentNo_ = 1;

    size_t x = kp + 4;
    for (;;) {
      size_t c = find(",", x);
      size_t e = find(")", x);
      if (!c) break;
      if (e && e < c) break;
      component(sub(x, c - 1));
      x = c + 1;
    }
    if (size_t e = find(")", x)) component(sub(x, e - 1));
  }

  void component(std::string_view name) {
    const auto& k = q_.KEYQ.buf;
    auto& c = q_.KEYFLDQ.buf;
    c = KeyFldQEntry{};
    c.FieldName = name;
    c.FileName = q_.FILEQ.buf.Name;
    c.KeyNo = k.No;
    c.KeyName = k.Name;
    storeWhole(c.FieldNo, componentNo_, "KEYFLDQ:FieldNo");
    ++componentNo_;
    q_.KEYFLDQ.add();
    addOne(totals_.KeyFields, "TOTAL:KeyFields");
    shown();
  }

  // Returns false when the export ends inside the block: the unfinished
  // field is dropped and the reading is over.
  bool fieldBlock() {
    const auto& file = q_.FILEQ.buf;
    auto& f = q_.FLDQ.buf;
    f = FldQEntry{};
    f.FileName = file.Name;
    storeWhole(f.No, fieldNo_, "FLDQ:No");
    ++fieldNo_;

    // Option and radio lines before the prompt line.
    do {
      if (!readLine()) return false;
    } while (startsWith("! OPTION") || startsWith("! RADIO("));
    if (size_t p = find("PROMPT(")) {
      if (size_t q = find(")", p + 8)) f.ScreenPrompt = sub(p + 8, q - 2);
    }

    // Skip to the report-controls section header.
    do {
      if (!readLine()) return false;
    } while (!startsWith("[REPORTC"));

    // At most two comment lines, then the declaration (read last, whatever
    // it begins with).
    for (int i = 0; i < 3; ++i) {
      if (!readLine()) return false;
      if (at(1) != '!') break;
    }
    if (!declaration()) return true;

    // The line after the declaration is consumed whether or not it holds a
    // heading.
    if (!readLine()) return false;
    if (size_t h = find("HEADER(")) {
      if (size_t e = find(")", h + 8)) f.ReportHeading = sub(h + 8, e - 2);
    }

    std::string withPrefix(file.Prefix.view());
    withPrefix += ':';
    withPrefix += f.Name.view();
    f.NameWithPrefix = withPrefix;
    f.Prefix = file.Prefix;
    q_.FLDQ.add();
    addOne(totals_.Fields, "TOTAL:Fields");
    shown();
    return true;
  }

  // The declaration line in TXD:Data: label, type and size. False when the
  // line holds no declaration (the field is not added).
  bool declaration() {
    auto& f = q_.FLDQ.buf;
    size_t x = find(" ");
    if (!x) return false;
    f.Name = sub(1, x - 1);
    while (x <= kDataSize && at(x) == ' ') ++x;
    if (x > 100) return false;

    size_t y = find("(", x);
    if (!y) y = find("!", x);
    if (!y) y = find(" ", x);
    if (!y) y = kDataSize + 1;  // the type runs to the end of TXD:Data
    f.Type = sub(x, y - 1);

    static constexpr std::string_view kTypes[] = {"DATE",    "BYTE",    "TIME",     "LONG",   "SHORT",
                                                  "STRING",  "CSTRING", "PDECIMAL", "DECIMAL"};
    std::string_view type = f.Type.view();
    for (auto t : kTypes) {
      if (type.substr(0, t.size()) == t) {
        f.Type = t;
        type = t;
        break;
      }
    }

    int64_t bytes = 0, before = 0, after = 0;
    if (type == "BYTE") {
      bytes = 1;
    } else if (type == "DATE" || type == "TIME" || type == "LONG") {
      bytes = 4;
    } else if (type == "SHORT") {
      bytes = 2;
    } else if (type == "STRING" || type == "CSTRING") {
      bytes = numberIn(upToParen(y + 1));
    } else if (type == "DECIMAL" || type == "PDECIMAL") {
      size_t from = y + 1;
      size_t c = find(",", from);
      if (c && c - from <= 6) {
        before = store(f.DigitsBeforeDecimal, numberIn(sub(from, c - 1)), "FLDQ:DigitsBeforeDecimal");
        after = store(f.DigitsAfterDecimal, numberIn(upToParen(c + 1)), "FLDQ:DigitsAfterDecimal");
      } else {
        before = store(f.DigitsBeforeDecimal, numberIn(upToParen(from)), "FLDQ:DigitsBeforeDecimal");
      }
      // (digits + 1) / 2, a half rounded away from zero as when stored.
      int64_t twice = before + after + 1;
      bytes = twice >= 0 ? (twice + 1) / 2 : -((-twice + 1) / 2);
    }
    storeWhole(f.NoOfBytes, bytes, "FLDQ:NoOfBytes");
    return true;
  }

  // The text from `from` up to the next ")" (or the end of TXD:Data).
  std::string_view upToParen(size_t from) const {
    size_t e = find(")", from);
    return sub(from, e ? e - 1 : kDataSize);
  }

  template <size_t B>
  static int64_t store(rt::Decimal<B>& d, int64_t v, const char* field) {
    storeWhole(d, v, field);
    return v;
  }

  LineSource& src_;
  ImportLists& q_;
  ImportTotals& totals_;
  const ImportProgress& progress_;
  TxdRec txd_;
  // Running numbers. The key, component and field numbers are only set by
  // FILE and KEY statements; before the first of those they are 0, as every
  // fresh working value.
  int64_t fileNo_ = 1;
  int64_t keyNo_ = 0;
  int64_t componentNo_ = 0;
  int64_t fieldNo_ = 0;
};

}  // namespace

ReadOutcome readTxd(LineSource& source, ImportLists& lists, ImportTotals& totals,
                    const ImportProgress& progress) {
  // A run starts from empty lists, blank list buffers (the current file is
  // blank until the first FILE statement) and zero counters.
  lists.FILEQ.free();
  lists.KEYQ.free();
  lists.KEYFLDQ.free();
  lists.FLDQ.free();
  lists.FILEQ.buf = {};
  lists.KEYQ.buf = {};
  lists.KEYFLDQ.buf = {};
  lists.FLDQ.buf = {};
  totals = ImportTotals{};
  return Reader(source, lists, totals, progress).run();
}

}  // namespace mvek
