// The history view: the lines that scrolled off the top of the screen, followed by the screen
// as it is, shown over the terminal screen on the second page while the host's output goes
// on into the screen below. Keys move a line cursor through them, search backwards for a
// text, and copy the line under the cursor (or a marked run of lines) to the clipboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/text_video.h"

namespace zarin {

class BeepWait;
class Clipboard;
class Keyboard;
class Scrollback;
class StatusLine;
class Waiting;

namespace scrollback_text {
inline constexpr std::string_view kPosition = "SCROLLBACK ";
inline constexpr std::string_view kNotFound = "NOT FOUND";
inline constexpr std::string_view kCopiedOne = "COPIED 1 LINE";
inline constexpr std::string_view kCopied = "COPIED ";  // and the count of lines
inline constexpr char kSearchPrompt = '/';
}  // namespace scrollback_text

// The status columns the view writes its position and messages into: the label's and the
// keyboard lock's, given back by a redraw when the view ends.
inline constexpr int kScrollbackStatusColumns = 24;

class ScrollbackView {
 public:
  ScrollbackView(TextVideo& video, const Scrollback& history, Keyboard& keyboard, StatusLine& status,
                 Clipboard& clipboard, BeepWait& waits, Waiting& waiting)
      : video_(video),
        history_(history),
        keyboard_(keyboard),
        status_(status),
        clipboard_(clipboard),
        waits_(waits),
        waiting_(waiting) {}

  // Shows the view until Esc or Ctrl-C; with page_up it starts a page up from the screen.
  // False, with nothing shown, while the history is off.
  bool run(bool page_up);

 private:
  enum class Step : uint8_t { kStay, kLeave };
  using Action = Step (ScrollbackView::*)();
  struct Binding;
  static const Binding kBindings[];

  // Lines are numbered as the history numbers them; the screen's rows follow its newest.
  uint64_t first_line() const;
  uint64_t last_line() const;
  const Cell* line_cells(uint64_t number) const;
  std::string line_text(uint64_t number) const;
  void follow_history();
  void move_cursor(int64_t by);
  void draw();
  void draw_status();
  // The next key; the host's output is interpreted into the screen meanwhile and the view
  // drawn again. An extended key comes as 0 and its code in `key`.
  uint8_t read_key(PcKey& key);
  std::string read_search_text();
  void search_back();

  Step line_up();
  Step line_down();
  Step page_up();
  Step page_down();
  Step to_top();
  Step to_bottom();
  Step search();
  Step search_again();
  Step mark();
  Step copy();
  Step leave();

  TextVideo& video_;
  const Scrollback& history_;
  Keyboard& keyboard_;
  StatusLine& status_;
  Clipboard& clipboard_;
  BeepWait& waits_;
  Waiting& waiting_;

  uint64_t top_ = 0;      // the line on the view's first row
  uint64_t cursor_ = 0;   // the line under the cursor
  uint64_t mark_ = 0;     // where "v" marked, while marking
  bool marking_ = false;
  uint64_t seen_added_ = 0;  // the history's count when the view was last drawn
  std::string search_;    // the last text searched for
  std::string prompt_;    // the search text being typed, shown on the last row
  bool prompting_ = false;
  std::string message_;   // shown in place of the position until the next key
};

}  // namespace zarin
