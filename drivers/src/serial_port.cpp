#include "serial_port.h"

#include <cerrno>
#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "port_map.h"

namespace hotel::drivers {
namespace {

using Clock = std::chrono::steady_clock;

// A write of our short frames that cannot be handed over and sent out in
// this time means the device is gone or stuck; the caller gets -12
// instead of a hang.
constexpr int kWriteLimitMs = 5000;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// poll() for one event until the deadline; EINTR does not shorten the wait.
// Returns the revents, 0 on time-out, -1 on failure.
int pollUntil(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, remainingMs(deadline));
        if (rc > 0)
            return p.revents;
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

bool configure(int fd, int baud, Framing framing)
{
    termios tio{};
    return ::tcgetattr(fd, &tio) == 0 && applyFraming(tio, baud, framing) && ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

SerialPort::~SerialPort()
{
    close();
}

ReaderStatus SerialPort::open(int portNumber, int baud, Framing framing)
{
    const std::string path = devicePathForPort(portNumber);
    if (path.empty())
        return status::OutOfRange;

    // The old port goes first so reopening the same device is not refused.
    close();
    readTimeoutMs_ = 1000;

    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return status::OpenFailed;

    // TIOCEXCL keeps other programs out (not root); the lock also keeps out
    // a second open of ours, even as root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0 || !configure(fd, baud, framing)) {
        ::close(fd);
        return status::OpenFailed;
    }
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return status::Ok;
}

void SerialPort::close()
{
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

ReaderStatus SerialPort::write(const std::uint8_t* bytes, std::size_t count)
{
    if (fd_ < 0)
        return status::NotOpen;
    // Input only: the previous write was drained already, and flushing
    // output on a pseudo-terminal would drop bytes its peer has not read yet.
    ::tcflush(fd_, TCIFLUSH);

    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteLimitMs);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return status::IoError;
        const int ev = pollUntil(fd_, POLLOUT, deadline);
        if (ev <= 0 || !(ev & POLLOUT))
            return status::IoError;
    }
    // tcdrain() has no time-out: a port held back by the device would block
    // the caller for good. Watch the driver's output queue instead.
    const int fd = fd_;
    return waitUntilSent(
        [fd] {
            int queued = 0;
            return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
        },
        deadline);
}

ReaderStatus SerialPort::read(std::uint8_t* bytes, std::size_t count)
{
    if (fd_ < 0)
        return status::NotOpen;
    // With VMIN and VTIME 0 an empty queue reads as 0 bytes, so wait first.
    const auto deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs_);
    std::size_t done = 0;
    while (done < count) {
        const int ev = pollUntil(fd_, POLLIN, deadline);
        if (ev == 0)
            return status::NoReply;
        if (ev < 0 || !(ev & POLLIN) || (ev & (POLLERR | POLLHUP | POLLNVAL)))
            return status::IoError;
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return status::IoError;
    }
    return status::Ok;
}

WaitResult SerialPort::waitForInput(int milliseconds)
{
    if (fd_ < 0)
        return WaitResult::Failed;
    const int ev = pollUntil(fd_, POLLIN, Clock::now() + std::chrono::milliseconds(milliseconds));
    if (ev == 0)
        return WaitResult::TimedOut;
    return ev > 0 && (ev & POLLIN) ? WaitResult::Arrived : WaitResult::Failed;
}

void SerialPort::discardInput()
{
    if (fd_ >= 0)
        ::tcflush(fd_, TCIFLUSH);
}

}  // namespace hotel::drivers
