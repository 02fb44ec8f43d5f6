// Dates and times as the runtime counts them.
//
// A date is a day number: the count of days from the epoch chosen so that
// day 1 is Monday 1 January 0001 of the proleptic Gregorian calendar. Day 0
// stands for "no date"; with this epoch day % 7 == 0 always falls on a
// Sunday, which is what weekday arithmetic in programs relies on.
//
// A time is a clock value: hundredths of a second since midnight plus 1, so
// that 0 can stand for "no time" (midnight is 1, 23:59:59.99 is 8640000).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace rt {

// Day number of a calendar date; 0 when the date does not exist.
int64_t dayNumber(int year, int month, int day);
// Calendar date of a day number; all zero for day numbers below 1.
void ymd(int64_t day, int& year, int& month, int& dayOfMonth);
// Today's local date.
int64_t today();

// The current local time of day as a clock value.
int64_t clockNow();
// Clock value of a time of day; 0 when a part is out of range.
int64_t clockValue(int h, int m, int s, int hundredths = 0);
// Parts of a clock value (0 gives all zero).
void hms(int64_t clock, int& h, int& m, int& s, int& hundredths);

// "Sunday" .. "Saturday"; "" for day 0 or below.
const char* weekdayName(int64_t day);
// "January" .. "December"; "" when out of range.
const char* monthName(int month);

// Replaces the source of today() and clockNow() for tests; the function
// returns {day number, clock value}. nullptr restores the system clock.
void setTestClock(std::function<std::pair<int64_t, int64_t>()> dayAndClock);

}  // namespace rt
