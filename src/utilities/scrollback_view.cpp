/*
 * Shows history and live screen as one run of numbered lines, the screen's first row having the
 * number that equals the history's count of added lines. The main loop draws, waits for a key,
 * finds it in a table and calls the bound action, which changes the top line, cursor or mark for
 * the next draw. Host output is interpreted during the wait and can add or drop history lines, so
 * each draw first brings those numbers back into range.
 */
#include "utilities/scrollback_view.h"

#include <algorithm>

#include "display/saved_screen.h"
#include "display/screen.h"
#include "display/scrollback.h"
#include "display/status_line.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "setup/local_screen.h"

namespace zarin {

namespace {

// The terminal page goes on taking the host's output: the view has the other page.
constexpr int kViewPage = 1;
constexpr int kViewRows = kLastEmulationRow + 1;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kFirstTypable = 0x20;
constexpr uint8_t kPromptAttr = 0x70;
// Leaves room on the row for the slash in front and for the cursor after the last character.
constexpr std::size_t kLongestSearch = kLastColumn - 1;

// The view's page on show for as long as the scope lasts, the terminal page again after it,
// also when a restart or the orderly end unwinds through it.
class ViewPage {
 public:
  explicit ViewPage(TextVideo& video) : video_(video) { video_.video_set_page(kViewPage); }
  ~ViewPage() { video_.video_set_page(kTerminalPage); }
  // A copy's destructor would put the terminal page back while the view is still running.
  ViewPage(const ViewPage&) = delete;
  ViewPage& operator=(const ViewPage&) = delete;

 private:
  TextVideo& video_;
};

}  // namespace

struct ScrollbackView::Binding {
  MenuKey key;
  Action action;
};

// The first entry that equals the key wins. Each action returns whether the view stays open, and
// only leave() closes it.
const ScrollbackView::Binding ScrollbackView::kBindings[] = {
    {PcKey::kUp, &ScrollbackView::line_up},
    {PcKey::kDown, &ScrollbackView::line_down},
    {PcKey::kPgUp, &ScrollbackView::page_up},
    {PcKey::kShiftPgUp, &ScrollbackView::page_up},
    {PcKey::kPgDn, &ScrollbackView::page_down},
    {PcKey::kHome, &ScrollbackView::to_top},
    {PcKey::kEnd, &ScrollbackView::to_bottom},
    {uint8_t{'/'}, &ScrollbackView::search},
    {uint8_t{'n'}, &ScrollbackView::search_again},
    {uint8_t{'v'}, &ScrollbackView::mark},
    {uint8_t{'y'}, &ScrollbackView::copy},
    {menu_key::kEsc, &ScrollbackView::leave},
    {kCtrlC, &ScrollbackView::leave},
    {PcKey::kAltV, &ScrollbackView::leave},
};

bool ScrollbackView::run(bool page_up_first) {
  // Checked before the page is switched, so a refusal leaves the display alone.
  if (!history_.enabled()) return false;
  const ViewPage shown(video_);
  seen_added_ = history_.added();
  // Starts at the live screen with the cursor on the terminal's own row: with 40 lines added and
  // the terminal cursor on row 5, top_ is 40 and cursor_ 45.
  top_ = seen_added_;
  cursor_ = top_ + video_.video_get_cursor(kTerminalPage).row;
  // These may be left over from a run that was unwound. search_ is kept, so "n" can repeat a
  // search from an earlier run.
  marking_ = prompting_ = false;
  message_.clear();
  if (page_up_first) page_up();
  for (;;) {
    draw();
    PcKey code{};
    const uint8_t ch = read_key(code);
    // Cleared before the action runs, so a message the action sets lasts through the redraws until
    // the following key.
    message_.clear();
    const MenuKey key = ch == 0 ? MenuKey(code) : MenuKey(ch);
    const Binding* b = std::find_if(std::begin(kBindings), std::end(kBindings),
                                    [&](const Binding& x) { return x.key == key; });
    if (b == std::end(kBindings)) {
      waits_.beep();
      continue;
    }
    if ((this->*b->action)() == Step::kLeave) return true;
  }
}

uint64_t ScrollbackView::first_line() const { return history_.first_number(); }
uint64_t ScrollbackView::last_line() const { return history_.added() + kLastEmulationRow; }

const Cell* ScrollbackView::line_cells(uint64_t number) const {
  const uint64_t added = history_.added();
  if (number < added) return history_.line(static_cast<std::size_t>(number - first_line())).data();
  return &video_.cell(static_cast<int>(number - added), 0, kTerminalPage);
}

std::string ScrollbackView::line_text(uint64_t number) const {
  const Cell* cells = line_cells(number);
  std::string text;
  for (int c = 0; c < kColumns; ++c) text.push_back(static_cast<char>(cells[c].ch));
  // On a blank line the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Lines came into the history since the view was drawn: a view at the screen stays with
// the screen, any other on the lines it shows, as far as the history still has them.
void ScrollbackView::follow_history() {
  const uint64_t added = history_.added();
  // If the count goes from 100 to 103, a top line of 100 becomes 103 and the cursor moves by 3 as
  // well; a top line of 90 stays at 90.
  if (top_ == seen_added_) {
    top_ += added - seen_added_;
    cursor_ += added - seen_added_;
  }
  seen_added_ = added;
  const uint64_t first = first_line();
  // Lines dropped from the history push the view forward. The top must be settled first, because
  // the cursor is then held within the rows below it.
  top_ = std::clamp(top_, first, added);
  cursor_ = std::clamp(cursor_, top_, top_ + kLastEmulationRow);
  mark_ = std::max(mark_, first);
}

// Scrolls no further than needed to keep the cursor visible. With 24 rows and top 100, going from
// 123 to 124 makes the top 101. As the cursor stops at last_line(), the top cannot pass the
// screen's first row.
void ScrollbackView::move_cursor(int64_t by) {
  const int64_t first = static_cast<int64_t>(first_line());
  const int64_t to = std::clamp(static_cast<int64_t>(cursor_) + by, first, static_cast<int64_t>(last_line()));
  cursor_ = static_cast<uint64_t>(to);
  if (cursor_ < top_) top_ = cursor_;
  if (cursor_ > top_ + kLastEmulationRow) top_ = cursor_ - kLastEmulationRow;
}

void ScrollbackView::draw() {
  // Must come before any line is fetched, since top_ may name a line the history has dropped.
  follow_history();
  TextVideo& v = video_;
  // The mark may lie above or below the cursor, so the ends are put in order; without a mark the
  // range is the cursor line alone.
  const uint64_t from = marking_ ? std::min(mark_, cursor_) : cursor_;
  const uint64_t to = marking_ ? std::max(mark_, cursor_) : cursor_;
  for (int r = 0; r < kViewRows; ++r) {
    const uint64_t n = top_ + static_cast<uint64_t>(r);
    const Cell* cells = line_cells(n);
    const bool lit = n >= from && n <= to;
    for (int c = 0; c < kColumns; ++c) {
      Cell cell = cells[c];
      if (lit) cell.attr = swap_colours(cell.attr);
      v.put(r, c, cell, kViewPage);
    }
  }
  int cursor_row = static_cast<int>(cursor_ - top_);
  int cursor_col = 0;
  if (prompting_) {
    const std::string text = scrollback_text::kSearchPrompt + prompt_;
    // Runs over the full width so that view text and erased characters do not show behind the
    // prompt.
    for (int c = 0; c < kColumns; ++c) {
      const uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
      v.put(kLastEmulationRow, c, Cell{ch, kPromptAttr}, kViewPage);
    }
    cursor_row = kLastEmulationRow;
    cursor_col = static_cast<int>(text.size());
  }
  v.video_set_cursor(cursor_row, cursor_col, kViewPage);
  draw_status();
}

// The terminal's status line, with the view's position or message in its first columns.
void ScrollbackView::draw_status() {
  TextVideo& v = video_;
  // Copied at each draw, which brings clock changes over from the terminal page.
  for (int c = 0; c < kColumns; ++c) v.put(kStatusRow, c, v.cell(kStatusRow, c, kTerminalPage), kViewPage);
  std::string text = message_;
  if (text.empty()) {
    const uint64_t first = first_line();
    text = std::string(scrollback_text::kPosition) + std::to_string(cursor_ - first + 1) + "/" +
           std::to_string(last_line() - first + 1);
  }
  text.resize(kScrollbackStatusColumns, ' ');
  for (int c = 0; c < kScrollbackStatusColumns; ++c)
    v.put(kStatusRow, c, Cell{static_cast<uint8_t>(text[c]), kStatusAttr}, kViewPage);
}

// Wakes for a key or the next clock change and redraws after each wait, so the view and the prompt
// stay current without the caller's help.
uint8_t ScrollbackView::read_key(PcKey& key) {
  while (!keyboard_.key_available()) {
    waiting_.wait(kWakeOnKey, waiting_.hundredths_to_next_clock(), Received::kInterpret);
    status_.status_update_clock();
    draw();
  }
  const uint8_t ch = waiting_.read_key_waiting();
  // An extended key takes two reads, a 0 and then its code.
  if (ch == 0) key = pc_key(waiting_.read_key_waiting());
  return ch;
}

// Cancelling and pressing Enter on an empty prompt both give an empty string, which search() takes
// as no new search.
std::string ScrollbackView::read_search_text() {
  prompting_ = true;
  prompt_.clear();
  for (;;) {
    draw();
    PcKey code{};
    const uint8_t ch = read_key(code);
    if (ch == kEnter || ch == menu_key::kEsc || ch == kCtrlC) {
      prompting_ = false;
      return ch == kEnter ? prompt_ : std::string();
    }
    // Backspace on an empty prompt falls through to the beep, as do extended keys and typing past
    // the limit.
    if (ch == kBackspace && !prompt_.empty()) prompt_.pop_back();
    else if (ch >= kFirstTypable && prompt_.size() < kLongestSearch) prompt_.push_back(static_cast<char>(ch));
    else waits_.beep();
  }
}

void ScrollbackView::search_back() {
  for (uint64_t n = cursor_; n > first_line();) {
    --n;
    if (line_text(n).find(search_) == std::string::npos) continue;
    move_cursor(static_cast<int64_t>(n) - static_cast<int64_t>(cursor_));
    return;
  }
  waits_.beep();
  message_ = scrollback_text::kNotFound;
}

ScrollbackView::Step ScrollbackView::line_up() {
  move_cursor(-1);
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::line_down() {
  move_cursor(1);
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::page_up() {
  // Both move a page, as far as the first line: the cursor stays in view.
  const uint64_t first = first_line();
  top_ = std::max(top_ - std::min<uint64_t>(top_, kViewRows), first);
  cursor_ = std::max(cursor_ - std::min<uint64_t>(cursor_, kViewRows), first);
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::page_down() {
  // Once the top has reached the live screen, another page down only takes the cursor to the last
  // row.
  top_ = std::min<uint64_t>(top_ + kViewRows, history_.added());
  cursor_ = std::min<uint64_t>(cursor_ + kViewRows, last_line());
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::to_top() {
  top_ = cursor_ = first_line();
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::to_bottom() {
  // A top equal to the added count is what makes follow_history() move the view along with new
  // output.
  top_ = history_.added();
  cursor_ = last_line();
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::search() {
  std::string text = read_search_text();
  if (!text.empty()) {
    search_ = std::move(text);
    search_back();
  }
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::search_again() {
  if (search_.empty()) waits_.beep();
  else search_back();
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::mark() {
  // A second press drops the mark.
  marking_ = !marking_;
  mark_ = cursor_;
  return Step::kStay;
}

// Takes both end lines, whichever way the mark was made: mark 40 and cursor 37 copy four lines.
// Newlines go between lines only, so there is none at the end.
ScrollbackView::Step ScrollbackView::copy() {
  const uint64_t from = marking_ ? std::min(mark_, cursor_) : cursor_;
  const uint64_t to = marking_ ? std::max(mark_, cursor_) : cursor_;
  std::string text;
  for (uint64_t n = from; n <= to; ++n) {
    if (n != from) text += '\n';
    text += line_text(n);
  }
  clipboard_.copy_to_clipboard(text);
  marking_ = false;
  const uint64_t count = to - from + 1;
  message_ = count == 1 ? std::string(scrollback_text::kCopiedOne)
                        : std::string(scrollback_text::kCopied) + std::to_string(count) + " LINES";
  return Step::kStay;
}

ScrollbackView::Step ScrollbackView::leave() { return Step::kLeave; }

}  // namespace zarin
