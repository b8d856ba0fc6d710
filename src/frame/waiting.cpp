/*
 * Waits on a condition and a countdown together, sleeping through the virtual wait().
 */
#include "frame/waiting.h"

#include <algorithm>

#include "frame/seconds_countdown.h"

namespace zarin {

bool Waiting::wait_until(const std::function<bool()>& done, SecondsCountdown& countdown, unsigned wake_on,
                         unsigned poll_hundredths, Received received) {
  for (;;) {
    if (done()) return true;
    // Looked at after done(), so a condition met as time runs out still wins.
    if (countdown.expired()) return false;
    wait(wake_on, std::min(poll_hundredths, countdown.hundredths_to_next_change()), received);
  }
}

}  // namespace zarin
