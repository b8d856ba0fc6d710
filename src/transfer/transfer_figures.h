// The figures a transfer's progress is shown in: sizes in B, kB or MB, times as m:ss, rates,
// the end line's summary, and names from the far end made safe to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarin {

// "512 B", "4.1 kB", "4.1 MB": bytes below 1000 as they are, else in the largest unit (of
// 1000) that leaves at least 1.0, with one decimal.
std::string size_text(uint64_t bytes);
// "0:02", "12:07": minutes and seconds, rounded to the nearest second.
std::string duration_text(uint64_t hundredths);
// bytes moved in `hundredths`, per second ("2.0 MB/s"); none moved or no time: "0 B/s".
std::string rate_text(uint64_t bytes, uint64_t hundredths);
// "3 files, 4.1 MB in 0:02, 2.0 MB/s".
std::string summary_text(unsigned files, uint64_t bytes, uint64_t hundredths);
// "1,234,567".
std::string grouped_digits(uint64_t n);
// Text from the far end (a file name, a reason) as code page 437 characters that only show:
// UTF-8 decoded where the PC has the character, every control byte, DEL and any other byte
// as "?". Longer than `width`: its start and end with "..." between.
std::string shown_text(std::string_view text, std::size_t width);

}  // namespace zarin
