// YMODEM's block 0 read as a far end may write it (fields missing, numbers too long for any
// file, no NUL at all) and written for each file, read back the same.
#include <gtest/gtest.h>

#include <string>

#include "transfer/ymodem_header.h"

namespace zarin::test {
namespace {

// Checks the reader and writer of block 0 against each other and against fixed bytes. A table
// pairs raw blocks with the fields expected from them, and a second test passes the writer's
// output straight to the reader.
struct ReadCase {
  const char* what;
  std::string block;
  // When true, the reader must return no offer, and the fields below are not compared.
  bool ends_batch;
  std::string name;
  std::optional<uint64_t> size;
  std::optional<int64_t> modified;
};

// The explicit length 6 keeps the NUL after "a.txt"; without it the string would end there and the
// digits would join the name. Times are octal, hence the literal 013333333333, and a time of 0
// counts as none.
const ReadCase kReadCases[] = {
    {"the batch's end", std::string(128, '\0'), true, "", {}, {}},
    {"all fields", std::string("a.txt\0", 6) + "1234 13333333333 100644 0 1", false, "a.txt", 1234, 013333333333},
    {"a name alone", std::string("a.txt\0", 6), false, "a.txt", {}, {}},
    {"a size alone", std::string("a.txt\0", 6) + "77", false, "a.txt", 77, {}},
    {"no time", std::string("a.txt\0", 6) + "77 0", false, "a.txt", 77, {}},
    {"a size that is no number", std::string("a.txt\0", 6) + "x77 1", false, "a.txt", {}, {}},
    {"a size too long", std::string("a.txt\0", 6) + "99999999999999999999999 1", false, "a.txt", {}, {}},
    {"a time too long", std::string("a.txt\0", 6) + "5 7777777777777777777777777", false, "a.txt", 5, {}},
    {"no NUL", std::string(128, 'n'), false, std::string(128, 'n'), {}, {}},
};

TEST(YmodemBlockZero, IsReadAsFarAsItCanBe) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    std::string block = c.block;
    // Short rows are padded with NULs; the 128 n's fill the block, so that row keeps no
    // terminator.
    block.resize(128, '\0');
    const std::optional<IncomingOffer> offer =
        ymodem::read_block_zero(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    ASSERT_EQ(!offer.has_value(), c.ends_batch);
    if (!offer) continue;
    EXPECT_EQ(offer->name, c.name);
    EXPECT_EQ(offer->size, c.size);
    EXPECT_EQ(offer->modified, c.modified);
    EXPECT_FALSE(offer->resume);
  }
}

TEST(YmodemBlockZero, IsWrittenInTheSizeThatHoldsItAndReadBackTheSame) {
  for (const std::size_t name_length : {1, 100, 200}) {
    const std::string name(name_length, 'f');
    // The size exceeds 4294967295, so a cut to 32 bits would show when read back.
    const FileFacts facts{5'000'000'000, 1'600'000'000, 0100644};
    const std::vector<uint8_t> block = ymodem::block_zero(name, facts);
    // With 100 letters, a NUL, ten size digits, a space and eleven octal time digits make 123; a
    // space and the mode 100644 make 130, past 128.
    EXPECT_EQ(block.size(), name_length < 100 ? 128u : 1024u) << name_length;
    const std::optional<IncomingOffer> offer = ymodem::read_block_zero(block.data(), block.size());
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->name, name);
    EXPECT_EQ(offer->size, facts.size);
    EXPECT_EQ(offer->modified, facts.modified);
  }
  const std::vector<uint8_t> end = ymodem::end_of_batch();
  EXPECT_EQ(end, std::vector<uint8_t>(128, 0));
}

}  // namespace
}  // namespace zarin::test
