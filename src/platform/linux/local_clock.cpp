/*
 * Answers time of day, tick count and full date, each from one reading of the real-time clock, so
 * the parts of an answer belong to the same instant. The split into local fields is kept until the
 * second changes; the fraction is worked out anew on each call.
 */
#include "platform/linux/local_clock.h"

#include "platform/speaker.h"

namespace zarin {

namespace {
constexpr uint64_t kNsPerHundredth = 10'000'000;
constexpr uint64_t kNsPerUs = 1'000;
constexpr uint64_t kUsPerSecond = 1'000'000;
constexpr uint64_t kTickDivisor = 65536;
constexpr uint64_t kMsPerSecond = 1'000;
constexpr long kNsPerMs = 1'000'000;
}  // namespace

LocalClock::Reading LocalClock::read() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec != cached_second_) {
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second, given as 60, is held at 59.
    cached_ = DosTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                      static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec), 0};
    cached_date_ = LocalTime{0, static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                             static_cast<uint8_t>(local.tm_mday), cached_.hour, cached_.minute, cached_.second, 0};
    cached_second_ = ts.tv_sec;
  }
  Reading r{cached_, 0, ts.tv_nsec};
  r.time.hundredths = static_cast<uint8_t>(static_cast<uint64_t>(ts.tv_nsec) / kNsPerHundredth);
  const uint64_t seconds = (r.time.hour * 60ull + r.time.minute) * 60 + r.time.second;
  r.us_since_midnight = seconds * kUsPerSecond + static_cast<uint64_t>(ts.tv_nsec) / kNsPerUs;
  return r;
}

DosTime LocalClock::time_of_day() { return read().time; }

uint32_t LocalClock::tick_count() {
  // Multiplying first keeps the fraction: one second past midnight gives 1,000,000 * 1,193,182 /
  // 65,536 / 1,000,000 = 18 ticks.
  return static_cast<uint32_t>(read().us_since_midnight * kTimerInputHz / kTickDivisor /
                               kUsPerSecond);
}

LocalTime LocalClock::local_time() {
  const Reading r = read();
  // Copied after read(), which brings the cached date up to this second.
  LocalTime t = cached_date_;
  t.millisecond = static_cast<uint16_t>(r.nanoseconds / kNsPerMs);
  t.milliseconds = static_cast<uint64_t>(cached_second_) * kMsPerSecond + t.millisecond;
  return t;
}

}  // namespace zarin
