/*
 * Converts between calendar dates, times of day and the integers that stand for them, and supplies
 * the current date and time. dayNumber and clockValue return 0 for input they reject, and ymd and
 * hms return all zeros, so callers test the result. today and clockNow both go through
 * dayAndClock, which asks the test clock if one is set and the system's local time otherwise.
 */
#include "runtime/core/datetime.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace rt {

namespace {
namespace chr = std::chrono;

// Day number of 1970-01-01, where the system clock's days start.
constexpr int64_t kUnixEpochDay = 719163;
// This is also the largest valid clock value, because counting starts at 1.
constexpr int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;

// Guards testClock, which one thread may replace while another reads the time.
std::mutex clockMutex;
std::function<std::pair<int64_t, int64_t>()> testClock;

std::pair<int64_t, int64_t> systemDayAndClock() {
  auto now = chr::system_clock::now();
  std::time_t t = chr::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Zone offsets are whole seconds, so the fraction of the epoch time is also the local one.
  auto sub = chr::duration_cast<chr::milliseconds>(now.time_since_epoch()).count() % 1000;
  int64_t day = dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // A leap second arrives as 60, which clockValue would turn into 0, "no time"; it counts as 59.
  int64_t clock = clockValue(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, int(sub / 10));
  return {day, clock};
}

std::pair<int64_t, int64_t> dayAndClock() {
  std::function<std::pair<int64_t, int64_t>()> f;
  {
    // The function is copied under the lock and called after it is released, so a test clock may
    // itself call setTestClock without deadlock.
    std::lock_guard<std::mutex> g(clockMutex);
    f = testClock;
  }
  return f ? f() : systemDayAndClock();
}
}  // namespace

int64_t dayNumber(int year, int month, int day) {
  if (year < 1 || year > 9999) return 0;
  // Negative parts become 0 before the unsigned conversion; the next check rejects them.
  chr::year_month_day d{chr::year(year), chr::month(unsigned(month < 0 ? 0 : month)),
                        chr::day(unsigned(day < 0 ? 0 : day))};
  if (month < 1 || day < 1 || !d.ok()) return 0;
  return int64_t(chr::sys_days(d).time_since_epoch().count()) + kUnixEpochDay;
}

void ymd(int64_t day, int& year, int& month, int& dayOfMonth) {
  year = month = dayOfMonth = 0;
  if (day < 1 || day > dayNumber(9999, 12, 31)) return;
  chr::year_month_day d{chr::sys_days(chr::days(day - kUnixEpochDay))};
  year = int(d.year());
  month = int(unsigned(d.month()));
  dayOfMonth = int(unsigned(d.day()));
}

int64_t today() { return dayAndClock().first; }
int64_t clockNow() { return dayAndClock().second; }

int64_t clockValue(int h, int m, int s, int hundredths) {
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || hundredths < 0 || hundredths > 99) return 0;
  return ((int64_t(h) * 60 + m) * 60 + s) * 100 + hundredths + 1;
}

void hms(int64_t clock, int& h, int& m, int& s, int& hundredths) {
  h = m = s = hundredths = 0;
  if (clock < 1 || clock > kHundredthsPerDay) return;
  // Takes off the 1 that clockValue added, so midnight becomes 0 hundredths.
  int64_t t = clock - 1;
  hundredths = int(t % 100);
  t /= 100;
  s = int(t % 60);
  t /= 60;
  m = int(t % 60);
  h = int(t / 60);
}

const char* weekdayName(int64_t day) {
  static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  return day < 1 ? "" : names[day % 7];
}

const char* monthName(int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  return month < 1 || month > 12 ? "" : names[month - 1];
}

void setTestClock(std::function<std::pair<int64_t, int64_t>()> f) {
  std::lock_guard<std::mutex> g(clockMutex);
  testClock = std::move(f);
}

}  // namespace rt
