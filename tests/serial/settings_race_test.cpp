// The settings the receive context acts on change on the main thread (Alt-M, leaving setup, a
// restart reading PARAMS.DAT) while a host floods the line: the receiver only ever sees what
// was published to it. Run under ThreadSanitizer by CI.
#include <gtest/gtest.h>

#include <string>

#include "real_line.h"

namespace zarin::test {
namespace {


TEST(SettingsRace, ReceiverSeesOnlyWhatTheMainThreadPublished) {
  RealLine line("exec:yes 0123456789 | head -c 3000000");
  Serial& serial = line.serial();
  SettingsRecord& s = line.sys().settings().record();
  std::string got;
  long rounds = 0;
  const bool ended = line.wait_until(
      [&] {
        ++rounds;
        // What leaving setup does after a change of SETUP B's switches.
        s.mark_receive_errors ^= 1;
        s.auto_xon_xoff ^= 1;
        serial.publish_handler_settings();
        if (s.auto_xon_xoff == 0) serial.flow_control_switched_off();
        line.sys().local_commands.run_local_command(PcKey::kAltM);
        if (rounds % 50 == 0) line.sys().setup.load_user_memory();  // as a restart reads the file
        for (int i = 0; i < 4096 && !serial.rx_empty(); ++i) got.push_back(static_cast<char>(serial.rx_take()));
        return !line.port().take_notice().empty();  // the host's end is told
      },
      60'000);
  EXPECT_TRUE(ended);
  while (!serial.rx_empty()) got.push_back(static_cast<char>(serial.rx_take()));
  EXPECT_GT(got.size(), 100'000u);
  EXPECT_EQ(got.find_first_not_of("0123456789 \r\n"), std::string::npos);
}

}  // namespace
}  // namespace zarin::test
