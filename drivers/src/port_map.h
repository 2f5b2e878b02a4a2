#pragma once

#include <array>
#include <istream>
#include <string>

namespace hotel::drivers {

// Device path of COM1..COM4. The defaults are /dev/ttyS0../dev/ttyS3; the
// file /etc/hotel/serial-ports.conf ("COM1=/dev/ttyUSB0" lines) and then the
// environment (HOTEL_SERIAL_PORT1..4) may name others. Read once per process,
// so a caller's text never reaches open(). Empty for numbers outside 1..4.
std::string devicePathForPort(int portNumber);

inline constexpr int kPortCount = 4;
using PortTable = std::array<std::string, kPortCount>;

// Applies "COMn=/absolute/path" lines to the table; blank lines, comments
// (a whole line, or a '#' after a blank) and anything else are skipped.
void readPortConfig(std::istream& in, PortTable& table);

}  // namespace hotel::drivers
