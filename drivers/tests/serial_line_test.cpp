/*
 * Tests two serial line helpers without opening a device. applyFraming is run on plain termios
 * values and the resulting flags are compared with what each reader family needs. waitUntilSent
 * gets a scripted queue length in place of a real one, so draining, failing and stuck output can
 * be played through with known deadlines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "serial_line.h"

namespace hotel::drivers::test {
namespace {

using Clock = std::chrono::steady_clock;

// Sets every bit, including the speeds and control characters, so that a flag applyFraming merely
// leaves alone shows up as wrong.
termios allFlagsSet()
{
    termios tio;
    std::memset(&tio, 0xFF, sizeof tio);
    return tio;
}

TEST(ApplyFraming, EachFamilyGetsItsCharacterFormatAndSpeed)
{
    const struct {
        const char* name;
        int baud;
        Framing framing;
        speed_t speed;
        tcflag_t size;
        bool parity;
        bool twoStops;
    } families[] = {
        {"RF 2400 8N1", 2400, Framing::Data8NoParity1Stop, B2400, CS8, false, false},
        {"first magnetic family 9600 8N1", 9600, Framing::Data8NoParity1Stop, B9600, CS8, false, false},
        {"second magnetic family 9600 7E2", 9600, Framing::Data7EvenParity2Stop, B9600, CS7, true, true},
    };
    // The two starts catch opposite mistakes: cleared settings reveal a flag that is not switched
    // on, full ones a flag that is not switched off.
    const struct {
        const char* name;
        termios before;
    } starts[] = {
        {"from cleared settings", termios{}},
        {"from every flag set", allFlagsSet()},
    };
    for (const auto& f : families) {
        for (const auto& s : starts) {
            SCOPED_TRACE(std::string(f.name) + ", " + s.name);
            termios tio = s.before;
            ASSERT_TRUE(applyFraming(tio, f.baud, f.framing));

            EXPECT_EQ(tio.c_cflag & CSIZE, f.size);
            EXPECT_EQ((tio.c_cflag & PARENB) != 0, f.parity);
            // On Linux, CMSPAR together with PARENB gives a constant parity bit, and PARODD would
            // select odd parity.
            EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), 0u) << "even parity, not odd or stick";
            EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, f.twoStops);
            EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
            EXPECT_EQ(tio.c_cflag & (CRTSCTS | HUPCL), 0u);
            EXPECT_EQ(tio.c_cflag & CIBAUD, 0u) << "input speed follows the output speed";
            EXPECT_EQ(cfgetospeed(&tio), f.speed);
            EXPECT_EQ(cfgetispeed(&tio), f.speed);

            EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no XON/XOFF flow control";
            EXPECT_EQ(tio.c_iflag & (INPCK | ISTRIP | ICRNL | INLCR | IGNCR | IUCLC), 0u) << "bytes as received";
            EXPECT_EQ(tio.c_oflag & OPOST, 0u);
            EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
            // With both at 0 a raw read returns at once with whatever has arrived, so waiting for
            // input has to happen outside read.
            EXPECT_EQ(tio.c_cc[VMIN], 0);
            EXPECT_EQ(tio.c_cc[VTIME], 0);
        }
    }
}

TEST(ApplyFraming, RefusesSpeedsNoReaderUses)
{
    for (int baud : {0, 1200, 4800, 19200}) {
        SCOPED_TRACE(baud);
        termios tio{};
        // Only the refusal is checked, not what the settings hold afterwards.
        EXPECT_FALSE(applyFraming(tio, baud, Framing::Data8NoParity1Stop));
    }
}

TEST(WaitUntilSent, EndsWhenTheQueueIsEmptyOrTheDeadlinePasses)
{
    struct Case {
        const char* name;
        std::vector<int> answers;  // the last one repeats
        int deadlineMs;
        ReaderStatus result;
        std::size_t questions;  // 0: as many as fit before the deadline
    };
    // With a deadline 10 ms in the past, an empty queue still counts as sent after one question,
    // so the queue is asked before the deadline is judged. A failed query and a passed deadline
    // both end in -12.
    const Case cases[] = {
        {"already empty", {0}, 1000, 1, 1},
        {"drains", {5, 3, 1, 0}, 1000, 1, 4},
        {"empty after the deadline passed", {0}, -10, 1, 1},
        {"query fails", {-1}, 1000, -12, 1},
        {"query fails while draining", {4, -1}, 1000, -12, 2},
        {"held back for good", {7}, 80, -12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t asked = 0;
        // Counts the calls and hands out the answers in order, staying on the last one: {5, 3, 1,
        // 0} ends at the fourth question, while {7} never drains.
        const auto queued = [&] { return c.answers[std::min(asked++, c.answers.size() - 1)]; };
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(c.deadlineMs);
        EXPECT_EQ(waitUntilSent(queued, deadline), c.result);
        const auto took = Clock::now() - start;
        if (c.questions > 0) {
            EXPECT_EQ(asked, c.questions);
            // Well below the 1000 ms deadline, which shows that the wait ended on the answer and
            // not on the clock.
            EXPECT_LT(took, std::chrono::milliseconds(500));
        } else {
            // The number of questions depends on timing, so it is only bounded: 3 to 199 within
            // roughly 80 ms rules out both a single long sleep and a busy loop.
            EXPECT_GE(took, std::chrono::milliseconds(c.deadlineMs));
            EXPECT_LT(took, std::chrono::milliseconds(c.deadlineMs + 500));
            EXPECT_GT(asked, 2u) << "asked again while waiting";
            EXPECT_LT(asked, 200u) << "pauses between questions";
        }
    }
}

}  // namespace
}  // namespace hotel::drivers::test
