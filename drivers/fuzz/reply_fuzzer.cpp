// Feeds arbitrary reader replies to the frame receivers and the commands on
// top of them. Buffers are heap blocks of exactly the documented sizes, so
// the address sanitizer sees any write past them.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "magnetic_reader.h"
#include "rf_reader.h"

using namespace hotel::drivers;

namespace {

// A reader whose whole output is the fuzz input; once it is used up the
// reader falls silent.
class ScriptedPort final : public Port {
public:
    ScriptedPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool isOpen() const override { return true; }

    ReaderStatus write(const std::uint8_t*, std::size_t count) override
    {
        if (count > 64)
            std::abort();  // no frame of ours is longer
        return status::Ok;
    }

    ReaderStatus read(std::uint8_t* bytes, std::size_t count) override
    {
        if (size_ - pos_ < count) {
            pos_ = size_;
            return status::NoReply;
        }
        std::memcpy(bytes, data_ + pos_, count);
        pos_ += count;
        return status::Ok;
    }

    void setReadTimeout(int milliseconds) override
    {
        if (milliseconds < 0 || milliseconds > 30000)
            std::abort();
    }

    WaitResult waitForInput(int) override { return pos_ < size_ ? WaitResult::Arrived : WaitResult::TimedOut; }

    void discardInput() override {}

    // Sleeping would only slow the fuzzer down.
    void pause(std::chrono::milliseconds) override {}

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

template <std::size_t N>
struct Block {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(N, 0xA5);
    std::uint8_t* data() { return bytes.data(); }
};

void check(ReaderStatus r)
{
    if (r > 1 || r < -127)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t op = data[0];
    const std::uint8_t arg = data[1];
    ScriptedPort port(data + 2, size - 2);
    RfReader card(port, FrameStart::SkipNoise);
    RfReader tag(port, FrameStart::FirstByte);
    RfReader& rf = (arg & 0x80) ? tag : card;
    MagneticReader magnetic(port);

    switch (op % 16) {
    case 0: check(rf.receiveFrame(1)); break;
    case 1: { Block<4> b; check(rf.readPage(b.data(), arg & 7)); break; }
    case 2: { Block<4> b; check(rf.writePage(b.data(), arg % 7)); break; }
    case 3: { Block<2049> b; check(rf.readDataCard(b.data())); break; }
    case 4: { std::vector<char> b(7); check(rf.readerVersion(b.data())); break; }
    case 5: { Block<10> b; std::uint8_t t; check(rf.ti0036Write(b.data(), &t)); break; }
    case 6: { Block<10> b; std::uint8_t t; check(rf.ti0036Read(b.data(), &t)); break; }
    case 7: { Block<10> b; check(rf.ti0034ReadRom(b.data(), arg & 7)); break; }
    case 8: { Block<4> b; check(rf.command57(2 + (arg & 1), arg & 7, b.data())); break; }
    case 9: { Block<8> b; check(rf.readRom(b.data())); break; }
    case 10: { std::vector<std::uint8_t> b(arg & 31); check(rf.readData(b.data(), 0, b.size())); break; }
    case 11: { Block<64> b; check(magnetic.cardRead(b.data())); break; }
    case 12: { Block<57> b; check(magnetic.cardWrite(b.data(), 57)); break; }
    case 13: { Block<64> b; check(magnetic.qkCardRead(b.data())); break; }
    case 14: { Block<60> b; check(magnetic.qkCardWrite(b.data(), 60)); break; }
    case 15: { std::uint8_t lo, hi; Block<16> b; check(rf.ti0036CalCrc16(b.data(), arg & 15, &lo, &hi)); break; }
    }
    return 0;
}
