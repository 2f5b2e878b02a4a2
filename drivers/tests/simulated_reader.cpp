/*
 * Gives the driver a pseudo-terminal to talk to and plays the device behind it. A background
 * thread reads the master side, collects bytes until the current splitter finds a complete
 * message, logs it and passes it to the responder, which may answer through send. One mutex guards
 * the handlers and the unfinished bytes, another the log. The splitters for the two protocols are
 * at the end.
 */
#include "simulated_reader.h"

#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace hotel::drivers::test {
namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How long the link must be without traffic before messages() takes the log as complete.
constexpr int kQuietMs = 60;

}  // namespace

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

SimulatedReader::SimulatedReader()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        throw std::runtime_error("cannot open " + path_);
    // Raw mode from the start, otherwise the terminal layer would echo bytes and translate
    // carriage returns before a driver applies its own settings.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    // Started last, because run() uses the master descriptor right away.
    thread_ = std::thread([this] { run(); });
}

SimulatedReader::~SimulatedReader()
{
    // The thread must have ended before the descriptors close, as it still polls the master. An
    // idle thread notices the flag within about 20 ms.
    stop_ = true;
    thread_.join();
    ::close(slave_);
    ::close(master_);
}

void SimulatedReader::serve(Splitter splitter, Responder responder)
{
    // run() holds this lock while a responder works, so handlers change only between chunks. For
    // the same reason a responder must not call serve or stopServing: it would wait for itself.
    std::lock_guard lock(handlerMutex_);
    splitter_ = std::move(splitter);
    responder_ = std::move(responder);
    pending_.clear();
    clearMessages();
}

void SimulatedReader::stopServing()
{
    serve(nullptr, nullptr);
}

void SimulatedReader::send(const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the rest is offered again. No mutex is
        // taken, which lets a responder call this while run() holds the handler lock.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
    lastActivityMs_ = nowMs();
}

void SimulatedReader::sendAfter(int milliseconds, const Bytes& bytes)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    send(bytes);
}

std::vector<Bytes> SimulatedReader::messages()
{
    // Sleeps without the log lock, so the thread can go on adding messages. Traffic in either
    // direction restarts the 60 ms.
    while (nowMs() - lastActivityMs_ < kQuietMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard lock(logMutex_);
    return log_;
}

void SimulatedReader::clearMessages()
{
    std::lock_guard lock(logMutex_);
    log_.clear();
}

termios SimulatedReader::driverSettings() const
{
    termios tio{};
    ::tcgetattr(slave_, &tio);
    return tio;
}

void SimulatedReader::run()
{
    std::uint8_t chunk[4096];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The short timeout lets the loop look at stop_ even when nothing arrives.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        lastActivityMs_ = nowMs();

        std::lock_guard lock(handlerMutex_);
        if (!splitter_)
            continue;  // nobody listening: the bytes are lost, like a switched-off reader
        // One read may hold half a message or several, so leftovers stay here for the next chunk.
        pending_.insert(pending_.end(), chunk, chunk + n);
        while (!pending_.empty()) {
            // The result must not exceed the number of pending bytes, since that many are cut off
            // the front.
            const std::size_t length = splitter_(pending_);
            if (length == 0)
                break;
            const Bytes message(pending_.begin(), pending_.begin() + static_cast<long>(length));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(length));
            {
                // Logged before the responder runs, so a test that has its reply also finds the
                // request in the log.
                std::lock_guard logLock(logMutex_);
                log_.push_back(message);
            }
            if (responder_)
                responder_(message);
        }
    }
}

std::size_t splitRfFrames(const Bytes& bytes)
{
    // A byte that cannot start a frame is cut off as a message of its own, which brings the
    // splitter back in step at the next 'S'.
    if (bytes[0] != 'S')
        return 1;
    if (bytes.size() < 2)
        return 0;
    // Three more than the payload, for 'S', the length byte and the checksum: a length of 1 makes
    // 4 bytes.
    const std::size_t length = bytes[1] + 3u;
    return bytes.size() >= length ? length : 0;
}

std::size_t splitMagneticMessages(const Bytes& bytes)
{
    switch (bytes[0]) {
    case 0x02:  // STX text ETX BCC CR
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            // BCC and CR follow the ETX, so an ETX at index 5 makes a message of 8 bytes.
            if (bytes[i] == 0x03)
                return bytes.size() >= i + 3 ? i + 3 : 0;
        }
        return 0;
    case 0x05:  // ENQ CR
        return bytes.size() >= 2 ? 2 : 0;
    case '/': {
        // This message has a fixed 10 bytes and must be tested first: the general rule below would
        // end it at its second slash, after 5.
        static const std::string writePrefix = "/WR1/";
        if (bytes.size() >= 5 && std::string(bytes.begin(), bytes.begin() + 5) == writePrefix)
            return bytes.size() >= 10 ? 10 : 0;
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            if (bytes[i] == '/')
                return i + 1;
        }
        return 0;
    }
    default:
        return 1;
    }
}

}  // namespace hotel::drivers::test
