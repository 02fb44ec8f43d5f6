// Direct access to the spec files: the browse of the spec headers and its
// form, the browse of the detail records, and the in-place edit of the
// column headings record. Each reads its request from rt::globalRequest.
//
//   rt::globalRequest = rt::Request::Select;
//   BrowseReportSpecs();                // RM holds the chosen header
//   if (rt::globalResponse == rt::Response::Completed) ... RM.ReportId ...
#pragma once

#include <string>

namespace mvek {

// "Browse the Report Master File": five sort tabs, Select in select mode,
// Insert, Change and Delete through UpdateVekMaster. A delete removes the
// header only; the detail records stay.
void BrowseReportSpecs();
// "Update the Report Master File": nineteen header fields; the others keep
// their stored values.
void UpdateVekMaster();
// "Browse the Report Detail File": the records as stored, no updates.
void BrowseReportDetails();
// The headings record, edited in place column by column.
void EipVekHdgs();

// RD:Data as the detail browse shows it: the first 200 bytes, each byte
// that is not printable text shown as '.'.
std::string shownDetailData(const char* data, size_t size);

}  // namespace mvek
