#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

namespace hotel::drivers::test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text);

// The far end of a pseudo-terminal pair, played by a thread: it cuts what the
// driver sends into messages and hands each to the current responder.
class SimulatedReader {
public:
    // Length of the complete message at the front of the bytes, 0 if more
    // bytes are needed.
    using Splitter = std::function<std::size_t(const Bytes&)>;
    using Responder = std::function<void(const Bytes& message)>;

    SimulatedReader();
    ~SimulatedReader();
    SimulatedReader(const SimulatedReader&) = delete;
    SimulatedReader& operator=(const SimulatedReader&) = delete;

    const std::string& devicePath() const { return path_; }

    void serve(Splitter splitter, Responder responder);
    void stopServing();

    // Writes to the driver's side; safe from a responder.
    void send(const Bytes& bytes);
    void sendAfter(int milliseconds, const Bytes& bytes);

    // Messages received so far, after the link has been quiet for a moment
    // (so a request still on its way is not missed).
    std::vector<Bytes> messages();
    void clearMessages();

    termios driverSettings() const;

private:
    void run();

    int master_ = -1;
    int slave_ = -1;  // held so the master never sees a hang-up between opens
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};

    std::mutex handlerMutex_;
    Splitter splitter_;
    Responder responder_;
    Bytes pending_;

    std::mutex logMutex_;
    std::vector<Bytes> log_;
    std::atomic<long long> lastActivityMs_{0};
};

// Message splitters for the two protocols.
std::size_t splitRfFrames(const Bytes& bytes);
std::size_t splitMagneticMessages(const Bytes& bytes);

// The one reader of this test process; COM1 points at it (see test_main.cpp).
SimulatedReader& reader();

}  // namespace hotel::drivers::test
