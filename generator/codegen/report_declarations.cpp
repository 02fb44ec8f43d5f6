// Pieces 14 and 15 of the data section: the printed report and the summary
// report, in thousandths of an inch.
#include "generator/codegen/declarations.h"

#include <vector>

namespace mvek {

namespace {

// ",FONT(...)" closing a band's attributes; nothing for a blank font, so an
// attribute list never ends in an empty item.
std::string font(const rt::String<60>& f) { return f.blank() ? std::string() : "," + f.str(); }

// The title's font: a blank one (which the spec's checks allow) prints in
// the report's default font.
std::string titleFont(const VekMasterRec& rm) { return font(rm.HdgTitleFont.blank() ? rm.DefaultFont : rm.HdgTitleFont); }

// Inches kept to hundredths (or fewer places) in thousandths: their digits,
// exactly, without decimal arithmetic.
template <size_t B, int P>
int64_t thousandths(const rt::Decimal<B, P>& inches) {
  static_assert(P >= 0 && P <= 3 && B <= 9, "inches of at most three places");
  int64_t v = rt::bcd::decodeInt(inches.b, B);
  for (int i = P; i < 3; ++i) v *= 10;
  return v;
}

// Where a title centred on a width starts: half the width less 15 per
// character, rounded as a stored whole number (halves away from zero).
int64_t centred(int64_t width, size_t characters) {
  const int64_t twice = width - 30 * int64_t(characters);
  return (twice + (twice < 0 ? -1 : 1)) / 2;
}

struct Frame {
  int64_t w, l;
  std::string prefix;  // RPT or SRPT
};

// The page header's opening lines, up to the line over the headings.
void heading(Emit& e, const Frame& f, const char* header, const char* titleTail, size_t titleLength,
             const char* pageNoUse, const char* lineUse, int64_t lineWidth) {
  SourceWriter& out = e.out;
  const VekMasterRec& rm = e.rm();
  out.line("       HEADER,AT(500,500,", f.w, ",1000),USE(", header, ")", font(rm.HdgFont));
  out.line("         STRING('", Quoted{rm.ReportTitle.view()}, titleTail, "'),AT(", centred(f.w, titleLength), ",63),TRN",
           titleFont(rm));
  out.line("         STRING('Date:'),AT(21,250),TRN");
  out.line("         STRING(@d1),AT(600,250),USE(", f.prefix, ":Date),TRN,LEFT");
  out.line("         STRING(@n3),AT(", f.w - 500, ",250),PAGENO,USE(", pageNoUse, "),TRN,RIGHT");
  out.line("         STRING('Page:'),AT(", f.w - 800, ",250),TRN");
  out.line("         LINE,AT(10,656,", lineWidth, ",0),USE(", lineUse, "),COLOR(COLOR:Black),LINEWIDTH(10)");
}

void groupData(SourceWriter& out, const char* label) {
  out.line(label);
  out.line("Date                            DATE");
  out.line("PageNo                          DECIMAL(4)");
  out.line("                              END");
  out.blank();
}

void frameEnd(SourceWriter& out, const Frame& f, const char* footerUse) {
  out.line("       FOOTER,AT(500,9000,", f.w, ",1000)", footerUse);
  out.line("       END");
  out.line("       FORM,AT(500,1000,", f.w, ",", f.l, ")");
  out.line("       END");
  out.line("     END");
  out.blank();
}

void report(Emit& e) {
  SourceWriter& out = e.out;
  const VekMasterRec& rm = e.rm();
  const Frame f{thousandths(rm.ReportWidth), thousandths(rm.ReportLength), "RPT"};
  groupData(out, "ReportData                    GROUP,PRE(RPT)");
  const std::string landscape = rm.ReportOrientation.asInt() == 1 ? "" : ",LANDSCAPE";
  out.line("Report REPORT,AT(500,1500,", f.w, ",", f.l - 1000, "),PRE(RPT)", landscape, font(rm.DefaultFont), ",THOUS");
  heading(e, f, "?Header", "", rm.ReportTitle.view().size(), "?RPT:PageNo", "?HdgLine1", f.w);
  int i = 0;
  for (const Field& s : e.selected())
    out.line("         STRING('", Quoted{s.heading}, "'),AT(", s.numbers.position, ",677),USE(?String", ++i, "),TRN");
  out.line("         LINE,AT(0,854,", f.w, ",0),USE(?HdgLine2),COLOR(COLOR:Black),LINEWIDTH(10)");
  out.line("       END");
  out.line("Detail DETAIL,AT(,,,177),USE(?DetailLine)", font(rm.DtlFont));
  for (const Field& s : e.selected())
    out.lineRight(s.hasDigits(), "         STRING(", s.picture, "),AT(", s.numbers.position, ",0),USE(DQ:", s.name, "),TRN");
  out.line("       END");
  // The total fields with their widened pictures, the same for every level,
  // each moved left by what its picture adds, so that it ends under its column.
  struct Total {
    std::string_view name;
    std::string picture;
    int64_t at;
    bool digits;
  };
  std::vector<Total> totals;
  for (const Field& s : e.selected()) {
    if (!marked(*s.entry, 'Y')) continue;
    std::string picture = widenedPicture(s);
    const int64_t at = totalPosition(s, picture, e.fields.detailCharWidth);
    totals.push_back({s.name, std::move(picture), at, s.hasDigits()});
  }
  for (size_t n = 1; n <= e.m.TotalLevelsQ.records(); ++n) {
    const TLQEntry& t = e.m.TotalLevelsQ.at(n);
    out.line("PrintTotalLevel", n, " DETAIL,AT(,,,600),USE(?TotalLevel", n, ")", font(rm.TtlFont));
    for (const Total& x : totals)
      out.lineRight(x.digits, "         STRING(", x.picture, "),AT(", x.at, ",190),USE(TL", n, ":", x.name, "),TRN");
    if (!t.Caption.blank())
      out.line("         STRING('", Quoted{t.Caption.view()}, "'),AT(", thousandths(t.CaptionPrtPos), ",190)");
    out.line("       END");
  }
  frameEnd(out, f, ",USE(?unnamed:2)");
}

void summaryReport(Emit& e) {
  SourceWriter& out = e.out;
  const VekMasterRec& rm = e.rm();
  // The summary prints on a fixed frame; only its heading lines follow the
  // report's width.
  const Frame f{7500, 10000, "SRPT"};
  const int64_t lineWidth = thousandths(rm.ReportWidth);
  groupData(out, "SummaryReportData             GROUP,PRE(SRPT)");
  out.line("SummaryReport REPORT,AT(500,1500,", f.w, ",", f.l - 1000, "),PRE(SRPT)", font(rm.DefaultFont), ",THOUS");
  heading(e, f, "?SummaryHeader", " Summary", rm.ReportTitle.view().size(), "SRPT:PageNo", "?SummaryHdgLine1",
          lineWidth);
  int i = 0;
  for (const Field& s : e.summary())
    out.line("         STRING('", Quoted{s.heading}, "'),AT(", s.numbers.position, ",677),USE(?SumRptHdgFld", ++i, "),TRN");
  out.line("         LINE,AT(0,854,", lineWidth, ",0),USE(?SummaryHdgLine2),COLOR(COLOR:Black),LINEWIDTH(10)");
  out.line("       END");
  out.line("Detail DETAIL,AT(,,,177),USE(?SummaryDetailLine)", font(rm.DtlFont));
  for (const Field& s : e.summary())
    out.lineRight(s.hasDigits(), "         STRING(", s.picture, "),AT(", s.numbers.position, ",0),USE(SQ:", s.name, "),TRN");
  out.line("       END");
  out.line("SummaryTotals  DETAIL,AT(,,,600),USE(?SummaryTotalLine)", font(rm.TtlFont));
  for (const Field& s : e.summary()) {
    if (!marked(*s.entry, 'Y')) continue;
    const std::string picture = widenedPicture(s);
    out.lineRight(s.hasDigits(), "         STRING(", picture, "),AT(", totalPosition(s, picture, e.fields.summaryCharWidth),
                  ",190),USE(ST:", s.name, "),TRN");
  }
  out.line("       END");
  frameEnd(out, f, "");
}

}  // namespace

void writeReports(Emit& e) {
  report(e);
  if (e.hasSummary()) summaryReport(e);
}

}  // namespace mvek
