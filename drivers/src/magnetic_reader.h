#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "port.h"

namespace hotel::drivers {

// The two magnetic stripe reader families. Both frame text as
// STX, text, ETX, BCC, CR; the first family then asks for the answer with
// ENQ, the second signals a finished write with EOT.
class MagneticReader {
public:
    static constexpr std::size_t kFrameSize = 64;
    static constexpr std::size_t kMaxText = kFrameSize - 4;
    static constexpr std::size_t kMaxReply = 64;
    static constexpr std::size_t kMaxWriteData = kMaxText - 3;  // after "C73"

    explicit MagneticReader(Port& port) : port_(port) {}

    // out must hold 64 bytes. Texts that would not fit a frame give -8
    // before anything is sent.
    ReaderStatus cardRead(std::uint8_t* out);
    ReaderStatus cardWrite(const std::uint8_t* data, unsigned length);
    ReaderStatus qkCardRead(std::uint8_t* out);
    ReaderStatus qkCardWrite(const std::uint8_t* data, unsigned length);

private:
    ReaderStatus sendFrame(const std::uint8_t* text, std::size_t n);
    ReaderStatus waitReceive(bool discardPending = false);
    ReaderStatus readUntilCr(std::uint8_t* dst, std::size_t max, std::size_t& got);
    ReaderStatus transact(const std::uint8_t* text, std::size_t n);
    ReaderStatus transact(const char* text);
    ReaderStatus getStatus();
    ReaderStatus prepare();
    ReaderStatus qkTransact(const std::uint8_t* text, std::size_t n);
    ReaderStatus writeAndWait(const char* text);

    Port& port_;
    std::array<std::uint8_t, kMaxReply> reply_{};
    std::size_t replyLength_ = 0;
};

}  // namespace hotel::drivers
