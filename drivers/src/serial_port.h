#pragma once

#include "port.h"
#include "serial_line.h"

namespace hotel::drivers {

// One exclusively held termios port. Not thread-safe: each library owns one
// and its callers serialise their calls.
class SerialPort final : public Port {
public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port number 1..4 (COM1..COM4). 1, -8 for other numbers (nothing is
    // touched), -11 when the device cannot be opened, held or configured.
    ReaderStatus open(int portNumber, int baud, Framing framing);
    void close();

    bool isOpen() const override { return fd_ >= 0; }
    ReaderStatus write(const std::uint8_t* bytes, std::size_t count) override;
    ReaderStatus read(std::uint8_t* bytes, std::size_t count) override;
    void setReadTimeout(int milliseconds) override { readTimeoutMs_ = milliseconds; }
    WaitResult waitForInput(int milliseconds) override;
    void discardInput() override;

private:
    int fd_ = -1;
    int readTimeoutMs_ = 1000;
};

}  // namespace hotel::drivers
