// The connection under the tcp: and telnet: lines.
#pragma once

#include <string>

namespace zarin {

// Connects to HOST:PORT (HOST may be [an IPv6 address]) within a time-out of a few seconds:
// a non-blocking descriptor with no delay on small writes, or -1 with the notice in `why`,
// which begins with kind and host_port as the user wrote them ("tcp:HOST:PORT: ...").
int connect_tcp(const std::string& kind, const std::string& host_port, std::string& why);

}  // namespace zarin
