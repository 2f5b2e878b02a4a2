#include "serial_line.h"

#include <algorithm>
#include <thread>

namespace hotel::drivers {
namespace {

// One byte at 2400 baud takes about 4 ms; a shorter pause keeps the
// added delay below a byte time without spinning.
constexpr auto kDrainPause = std::chrono::milliseconds(2);

speed_t speedFor(int baud)
{
    switch (baud) {
    case 2400: return B2400;
    case 9600: return B9600;
    default: return B0;
    }
}

}  // namespace

bool applyFraming(termios& tio, int baud, Framing framing)
{
    const speed_t speed = speedFor(baud);
    if (speed == B0)
        return false;
    // Every flag is assigned, not edited: whatever an earlier user of the
    // device left set (XON/XOFF, RTS/CTS, stick parity, a separate input
    // speed) must not reach the reader.
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CLOCAL | CREAD;
    if (framing == Framing::Data7EvenParity2Stop)
        tio.c_cflag |= CS7 | PARENB | CSTOPB;
    else
        tio.c_cflag |= CS8;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ::cfsetispeed(&tio, speed) == 0 && ::cfsetospeed(&tio, speed) == 0;
}

ReaderStatus waitUntilSent(const std::function<int()>& queuedBytes, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const int queued = queuedBytes();
        if (queued == 0)
            return status::Ok;
        if (queued < 0)
            return status::IoError;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return status::IoError;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kDrainPause, deadline - now));
    }
}

}  // namespace hotel::drivers
