/*
 * Checks which result code a reader call gives when no full reply comes, and whether it pauses
 * first. QuietPort stands in for the serial port: its fixed wait result steers the protocol code
 * down one branch, and its pause list shows what that branch did. The table runs RF and magnetic
 * calls through it, then compares result, pauses and elapsed time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "magnetic_reader.h"
#include "rf_reader.h"

namespace hotel::drivers::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A link whose first-character waits all end the same way and whose reads
// find nothing; it records the pauses the protocol code takes.
class QuietPort final : public Port {
public:
    explicit QuietPort(WaitResult waits) : waits_(waits) {}

    bool isOpen() const override { return true; }
    ReaderStatus write(const std::uint8_t*, std::size_t) override { return status::Ok; }
    // With waits that report Arrived, this makes a reply whose first byte is announced but whose
    // data never comes.
    ReaderStatus read(std::uint8_t*, std::size_t) override { return status::NoReply; }
    void setReadTimeout(int) override {}
    WaitResult waitForInput(int) override { return waits_; }
    void discardInput() override {}
    void pause(std::chrono::milliseconds duration) override
    {
        // Recorded first, then passed on to the base class, because the test also measures that
        // time really went by.
        pauses.push_back(duration);
        Port::pause(duration);
    }

    std::vector<std::chrono::milliseconds> pauses;

private:
    WaitResult waits_;
};

TEST(ReplyWait, OnlyAWaitThatRanOutPausesTenMilliseconds)
{
    using Pauses = std::vector<std::chrono::milliseconds>;
    struct Case {
        const char* name;
        WaitResult waits;
        // Builds its reader on the port it is given, so one loop can drive both protocols.
        std::function<ReaderStatus(Port&)> call;
        ReaderStatus result;
        Pauses pauses;
    };
    std::uint8_t buf[2049] = {};
    // For RF a wait that ran out and one that failed both give -2, and only the pause tells them
    // apart. The magnetic calls separate them by result, -1 against -2, and pause 10 ms in both
    // cases. Once a first byte was announced, neither protocol pauses.
    const Case cases[] = {
        {"RF reply, nothing in time", WaitResult::TimedOut,
         [](Port& p) { return RfReader(p, FrameStart::SkipNoise).receiveFrame(1); }, -2, {10ms}},
        {"tag reader reply, nothing in time", WaitResult::TimedOut,
         [](Port& p) { return RfReader(p, FrameStart::FirstByte).receiveFrame(3); }, -2, {10ms}},
        {"RF bulk read, nothing in time", WaitResult::TimedOut,
         [&](Port& p) { return RfReader(p, FrameStart::SkipNoise).readDataCard(buf); }, -2, {10ms}},
        {"RF command, nothing in time", WaitResult::TimedOut,
         [](Port& p) { return RfReader(p, FrameStart::SkipNoise).beep(1); }, -2, {10ms}},
        {"RF wait that failed reports at once", WaitResult::Failed,
         [](Port& p) { return RfReader(p, FrameStart::SkipNoise).receiveFrame(1); }, -2, {}},
        {"RF reply that stops after its first byte", WaitResult::Arrived,
         [](Port& p) { return RfReader(p, FrameStart::SkipNoise).receiveFrame(1); }, -2, {}},
        {"first magnetic family, nothing in time", WaitResult::TimedOut,
         [&](Port& p) { return MagneticReader(p).cardRead(buf); }, -1, {10ms}},
        {"first magnetic family, wait failed", WaitResult::Failed,
         [&](Port& p) { return MagneticReader(p).cardRead(buf); }, -2, {10ms}},
        {"second magnetic family, nothing in time", WaitResult::TimedOut,
         [&](Port& p) { return MagneticReader(p).qkCardRead(buf); }, -1, {10ms}},
        {"magnetic answer that stops after its first byte", WaitResult::Arrived,
         [&](Port& p) { return MagneticReader(p).cardRead(buf); }, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for each case, so pauses from an earlier one cannot leak into the comparison.
        QuietPort port(c.waits);
        const auto start = Clock::now();
        EXPECT_EQ(c.call(port), c.result);
        const auto took = Clock::now() - start;
        EXPECT_EQ(port.pauses, c.pauses);
        // Only a lower bound is checked, since a busy machine may sleep longer than asked.
        if (!c.pauses.empty()) {
            EXPECT_GE(took, 10ms) << "the pause really sleeps";
        }
    }
}

}  // namespace
}  // namespace hotel::drivers::test
