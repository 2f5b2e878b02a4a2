#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "reader_status.h"

namespace hotel::drivers {

enum class WaitResult { Arrived, TimedOut, Failed };

// The byte link the reader protocols talk through. The serial port is the
// real one; the fuzz target and the protocol code never need more than this.
class Port {
public:
    virtual ~Port() = default;

    virtual bool isOpen() const = 0;

    // Discards unread input (a stale reply must not be taken for the answer
    // to this request), then sends every byte and waits until they are out.
    // 1, -6 when not open, -12 when not every byte went out.
    virtual ReaderStatus write(const std::uint8_t* bytes, std::size_t count) = 0;

    // Reads exactly count bytes within the current read time-out (one bound
    // for the whole call). 1, -2 when the time-out passed, -6, or -12.
    virtual ReaderStatus read(std::uint8_t* bytes, std::size_t count) = 0;

    virtual void setReadTimeout(int milliseconds) = 0;

    // Waits until at least one received byte is available, without taking it.
    virtual WaitResult waitForInput(int milliseconds) = 0;

    virtual void discardInput() = 0;

    // The pause a wait that ran out takes before it reports. Virtual so a
    // simulated link can skip or record it.
    virtual void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

    ReaderStatus readByte(std::uint8_t& out) { return read(&out, 1); }
};

}  // namespace hotel::drivers
