// Driving the setup screens in tests: the keys are scripted before the screens run, and the
// screens are read from their page afterwards (a colour adapter keeps page 1 as it was left).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "setup/local_screen.h"
#include "started_system.h"

namespace zarin::test {

inline constexpr int kSetupPage = 1;

// An extended key as the keyboard delivers it: a 0 byte, then its code.
inline std::string ext(PcKey key) { return std::string{'\0', static_cast<char>(code_of(key))}; }

// Types text (each character one key) and then ESC, runs the setup, and checks that the
// screens read exactly the keys scripted.
inline void run_setup_keys(SimSystem& s, const std::string& text) {
  s.sim.keyboard.type(text);
  s.sim.keyboard.type("\x1B");
  s.sys.setup.run_setup_screens();
  EXPECT_TRUE(s.sim.keyboard.keys.empty()) << "keys left unread";
}

// Row r of the setup page, trailing blanks removed.
inline std::string setup_row(const SimSystem& s, int r) { return s.row(r, kSetupPage); }

inline Cell setup_cell(const SimSystem& s, int r, int c) { return s.sim.video.cell(r, c, kSetupPage); }

inline CursorPos setup_cursor(const SimSystem& s) { return s.sim.video.video_get_cursor(kSetupPage); }

inline int beeps(const SimSystem& s) { return s.sim.speaker.count(kBeepDivisor); }

}  // namespace zarin::test
