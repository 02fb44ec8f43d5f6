/*
 * Checks the day number and clock value conversions against known dates, their limits and input
 * they must reject. The last test installs a clock of its own and must take it out again, because
 * that clock is shared by the whole process.
 */
#include "runtime/core/datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(DayNumbers, CalendarRoundTripAndWeekdays) {
  struct Case { int y, m, d; const char* weekday; };
  const Case cases[] = {
      {1, 1, 1, "Monday"},      {1600, 2, 29, "Tuesday"}, {1900, 3, 1, "Thursday"}, {1970, 1, 1, "Thursday"},
      {2000, 1, 1, "Saturday"}, {2000, 2, 29, "Tuesday"}, {2026, 10, 4, "Sunday"},  {2026, 10, 5, "Monday"},
      {9999, 12, 31, "Friday"},
  };
  for (const auto& c : cases) {
    int64_t day = rt::dayNumber(c.y, c.m, c.d);
    ASSERT_GT(day, 0) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_STREQ(rt::weekdayName(day), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    rt::ymd(day, y, m, d);
    // Packs year, month and day into one number, so one comparison covers all three: 2026-10-04 is
    // 20261004.
    EXPECT_EQ((y * 100 + m) * 100 + d, (c.y * 100 + c.m) * 100 + c.d);
  }
  // Sundays are exactly the multiples of 7.
  EXPECT_EQ(rt::dayNumber(2026, 10, 4) % 7, 0);
  EXPECT_EQ(rt::dayNumber(2026, 10, 5) - rt::dayNumber(2026, 10, 4), 1);
  // 2026 has no 29 February, so its year is 365 days long.
  EXPECT_EQ(rt::dayNumber(2027, 1, 1) - rt::dayNumber(2026, 1, 1), 365);
}

TEST(DayNumbers, DatesThatDoNotExistAreZero) {
  // 1900 is divisible by 100 but not by 400, so it is no leap year, while 1600 and 2000 above are.
  const int bad[][3] = {{2026, 2, 29}, {1900, 2, 29}, {2026, 13, 1}, {2026, 0, 10},
                        {2026, 4, 31}, {2026, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& b : bad) EXPECT_EQ(rt::dayNumber(b[0], b[1], b[2]), 0) << b[0] << "-" << b[1] << "-" << b[2];
  // The parts start at 1 so that the zero sum proves ymd wrote to them.
  int y = 1, m = 1, d = 1;
  rt::ymd(0, y, m, d);
  EXPECT_EQ(y + m + d, 0);
  EXPECT_STREQ(rt::weekdayName(0), "");
}

TEST(ClockValues, PartsAndRange) {
  EXPECT_EQ(rt::clockValue(0, 0, 0), 1);
  EXPECT_EQ(rt::clockValue(23, 59, 59, 99), 8640000);
  EXPECT_EQ(rt::clockValue(14, 5, 30, 25), ((14 * 60 + 5) * 60 + 30) * 100 + 25 + 1);
  EXPECT_EQ(rt::clockValue(24, 0, 0), 0);
  EXPECT_EQ(rt::clockValue(12, 60, 0), 0);
  EXPECT_EQ(rt::clockValue(12, 0, 0, 100), 0);
  int h, m, s, hs;
  rt::hms(rt::clockValue(14, 5, 30, 25), h, m, s, hs);
  // 14:05:30.25 packs into 14053025, two digits for each part after the hour.
  EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + hs, 14053025);
}

TEST(Clock, TestClockReplacesSystemClock) {
  int64_t sysDay = rt::today();
  EXPECT_GT(sysDay, rt::dayNumber(2020, 1, 1));
  EXPECT_GT(rt::clockNow(), 0);
  rt::setTestClock([] { return std::pair<int64_t, int64_t>(rt::dayNumber(2026, 10, 4), rt::clockValue(9, 30, 0)); });
  EXPECT_EQ(rt::today(), rt::dayNumber(2026, 10, 4));
  EXPECT_EQ(rt::clockNow(), rt::clockValue(9, 30, 0));
  rt::setTestClock(nullptr);
  // At least, not equal: midnight may pass while the test runs.
  EXPECT_GE(rt::today(), sysDay);
}

}  // namespace
