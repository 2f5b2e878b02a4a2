#pragma once

#include <cstdint>

namespace hotel::drivers {

// Result of every export; callers outside the suite test these exact values.
using ReaderStatus = std::int16_t;

namespace status {
inline constexpr ReaderStatus Ok = 1;
inline constexpr ReaderStatus Zero = 0;           // Command57 success, InitCommDev, CloseCommDev
inline constexpr ReaderStatus NoCharacter = -1;   // magnetic wait ran out; status query said "R"
inline constexpr ReaderStatus NoReply = -2;       // nothing arrived in time, or the wait failed
inline constexpr ReaderStatus CrcFailed = -3;
inline constexpr ReaderStatus WrongType = -4;
inline constexpr ReaderStatus Handshake = -5;
inline constexpr ReaderStatus NotOpen = -6;
inline constexpr ReaderStatus OutOfRange = -8;
inline constexpr ReaderStatus BadOperation = -9;
inline constexpr ReaderStatus OpenFailed = -11;
inline constexpr ReaderStatus IoError = -12;
}  // namespace status

}  // namespace hotel::drivers
