#pragma once

#include <cstdint>

#include "rf_reader.h"
#include "serial_port.h"

namespace hotel::drivers {

// The process-wide state of one driver library: its port, its RF command
// buffer and its last result. Each library has its own instance.
struct ReaderLibrary {
    explicit ReaderLibrary(FrameStart start) : rf(port, start) {}

    ReaderStatus remember(ReaderStatus result)
    {
        lastResult = result;
        return result;
    }

    SerialPort port;
    RfReader rf;
    ReaderStatus lastResult = status::Ok;
};

// Byte arguments arrive as 32-bit values; only the low byte counts.
inline std::uint8_t lowByte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace hotel::drivers
