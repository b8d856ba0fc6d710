/*
 * Runs the simulated PC on one clock, now_us, from which time of day, tick count and date are
 * worked out. at() queues events by absolute time; wait() steps the clock from one to the next and
 * runs them in the caller's own thread, until a key or a received byte ends it early. Received
 * bytes go straight to the port's handler, then note_received() raises the flag wait() looks at.
 */
#include "platform/sim/sim_platform.h"

#include <algorithm>
#include <stdexcept>
#include <filesystem>

namespace zarin {

DosTime SimClock::time_of_day() {
  const uint64_t cs = now_us / 10000 % (24ull * 3600 * 100);
  return DosTime{static_cast<uint8_t>(cs / 360000), static_cast<uint8_t>(cs / 6000 % 60),
                 static_cast<uint8_t>(cs / 100 % 60), static_cast<uint8_t>(cs % 100)};
}

uint32_t SimClock::tick_count() {
  // Multiplying first keeps the fraction: a day's microseconds times 1193182 is about 1.03e17,
  // which fits 64 bits. Noon gives 786521.
  return static_cast<uint32_t>(now_us % (24ull * 3600 * 1000000) * 1193182 / 65536 / 1000000);
}

LocalTime SimClock::local_time() {
  constexpr uint64_t kUsPerDay = 24ull * 3600 * 1000000;
  const DosTime t = time_of_day();
  LocalTime local = date;
  local.day = static_cast<uint8_t>(local.day + now_us / kUsPerDay);
  local.hour = t.hour;
  local.minute = t.minute;
  local.second = t.second;
  local.millisecond = static_cast<uint16_t>(now_us / 1000 % 1000);
  local.milliseconds = now_us / 1000;
  return local;
}

uint8_t SimKeyboard::read_key() {
  // Queued events run only in wait(), so none could type a key while this call blocked.
  if (keys.empty()) throw std::logic_error("read_key with nothing typed");
  const uint8_t k = take_key(keys);
  counted();
  return k;
}

int SimSpeaker::count(uint16_t divisor) const {
  int n = 0;
  for (const Tone& t : tones) n += t.divisor == divisor;
  return n;
}

void SimPort::write_byte(uint8_t b) {
  if (!owner_.locked) was_locked_on_write = false;
  sent.push_back(b);
  if (on_write) on_write(b);
  if (!answer) return;
  const std::string back = answer(b);
  if (back.empty() || !handler || !receive_enabled) return;
  // No lock() here: the writer is expected to hold it already, and a second entry would throw.
  for (char c : back) handler->serial_interrupt(static_cast<uint8_t>(c), kLsrDataReady);
  owner_.machine().note_received();
}

void SimPort::receive_byte(uint8_t b, uint8_t line_status) {
  owner_.lock();
  if (handler && receive_enabled) handler->serial_interrupt(b, line_status | kLsrDataReady);
  owner_.unlock();
  // Noted even when no handler took the byte, so a wait on receive still ends.
  owner_.machine().note_received();
}

// A burst is handed over in one stretch of the critical section, as the line receivers do.
void SimPort::receive(const std::string& bytes, uint8_t line_status) {
  owner_.lock();
  if (handler && receive_enabled) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (line_status == 0) {
      handler->serial_interrupt_run(data, nullptr, bytes.size());
    } else {
      for (std::size_t i = 0; i < bytes.size(); ++i) handler->serial_interrupt(data[i], line_status | kLsrDataReady);
    }
  }
  owner_.unlock();
  owner_.machine().note_received();
}

void SimSerialPorts::lock() {
  if (locked) throw std::logic_error("critical section entered twice");
  locked = true;
}

uint8_t SimPrinters::print_char(int printer, uint8_t ch) {
  if (printer >= configured) return kPrinterTimeOut;
  output[printer & 1].push_back(static_cast<char>(ch));
  return status_byte[printer & 1];
}

void SimMachine::at(uint64_t us_from_now, std::function<void()> fn) {
  // Events due at the same microsecond run in the order queued, as a multimap keeps equal keys in
  // insertion order.
  events_.emplace(clock_.now_us + us_from_now, std::move(fn));
}

bool SimMachine::termination_requested() {
  if (!started_) { started_ = true; started_us_ = clock_.now_us; }
  // A test may set the clock back after start-up: that is no idle time.
  return terminate || clock_.now_us > started_us_ + give_up_after_us;
}

void SimMachine::wait(unsigned wake_on, unsigned hundredths) {
  ++waits;
  auto woken = [&] {
    if ((wake_on & kWakeOnKey) && !keyboard_.keys.empty()) return true;
    if ((wake_on & kWakeOnReceive) && received_) return true;
    return false;
  };
  // Returns without moving the clock. The receive flag is used up, but a key left in the queue
  // ends the next wait on keys too.
  if (woken()) { received_ = false; return; }
  const uint64_t target = clock_.now_us + hundredths * 10000ull;
  while (!events_.empty() && events_.begin()->first <= target) {
    auto it = events_.begin();
    if (it->first > clock_.now_us) clock_.now_us = it->first;
    auto fn = std::move(it->second);
    // Erased before the call, so fn may queue events or wait itself without being run twice.
    events_.erase(it);
    fn();
    if (woken()) { received_ = false; return; }
  }
  if (clock_.now_us < target) clock_.now_us = target;  // an event may have moved the clock on
  received_ = false;
}

namespace {
std::string make_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zarin-sim-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}
}  // namespace

// dir is declared first, so the directory exists before files{dir} is built.
SimPlatform::SimPlatform()
    : dir(make_temp_dir()),
      platform{video, keyboard, clock, speaker, serial, printers, dos_files, machine, clipboard} {}

SimPlatform::~SimPlatform() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace zarin
