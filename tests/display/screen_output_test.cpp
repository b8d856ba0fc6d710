#include <gtest/gtest.h>

#include "sim_system.h"

namespace zarin::test {
namespace {

TEST(ScreenOutput, Placeholder) {
  SimSystem s;
  s.sys.screen.screen_put_char('A');
  EXPECT_EQ(s.row(0), "A");
}

}  // namespace
}  // namespace zarin::test
