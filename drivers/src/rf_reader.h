#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "port.h"

namespace hotel::drivers {

// How a reply frame is found: the card reader skips noise before the "S",
// the tag reader insists that the first byte is the "S".
enum class FrameStart { SkipNoise, FirstByte };

// The RF card and tag reader's framed commands: "S", LEN, payload, checksum
// (sum of the payload). Every request and reply passes through one 60-byte
// buffer, as the reader's replies are never longer than that.
class RfReader {
public:
    static constexpr std::size_t kBufferSize = 60;
    static constexpr std::size_t kMaxReplyLength = kBufferSize - 1;  // payload plus checksum must fit
    // Noise skipped before a reply's "S"; more than this is a broken link.
    static constexpr int kMaxSkippedBytes = 64;

    RfReader(Port& port, FrameStart start) : port_(port), start_(start) {}

    ReaderStatus writePage(const std::uint8_t* data, unsigned page);
    ReaderStatus readPage(std::uint8_t* buf, unsigned page);
    ReaderStatus writeLockByte(std::uint8_t value);
    ReaderStatus writeConfigurationBits(const std::uint8_t* bits);
    ReaderStatus writePassword(const std::uint8_t* password);
    ReaderStatus disableChip();
    ReaderStatus checkPassword(const std::uint8_t* password);
    ReaderStatus readDataCard(std::uint8_t* buf);
    ReaderStatus readerVersion(char* buf);
    ReaderStatus beep(std::uint8_t count);
    ReaderStatus powerOn();
    ReaderStatus powerOff();
    ReaderStatus eeWriteByte(std::uint8_t a, std::uint8_t b, const std::uint8_t* value);
    ReaderStatus eeReadByte(std::uint8_t a, std::uint8_t b, std::uint8_t* out);
    ReaderStatus ti0036Write(const std::uint8_t* buf, std::uint8_t* type);
    ReaderStatus ti0036Read(std::uint8_t* buf, std::uint8_t* type);
    ReaderStatus ti0036CalCrc16(const std::uint8_t* data, unsigned n, std::uint8_t* lo, std::uint8_t* hi);
    ReaderStatus em4100ReadRom(std::uint8_t* buf);
    ReaderStatus command57(unsigned operation, unsigned block, std::uint8_t* data);
    ReaderStatus readData(std::uint8_t* buf, unsigned firstPage, unsigned count);
    ReaderStatus writeData(const std::uint8_t* data, unsigned firstPage, unsigned count);
    ReaderStatus readRom(std::uint8_t* buf);
    ReaderStatus ti0034ReadRom(std::uint8_t* buf, unsigned tries);

    static ReaderStatus libraryVersion(char* buf);

    // The reply receive on its own, for the fuzz target: 1 or a failure code.
    ReaderStatus receiveFrame(int seconds);

private:
    ReaderStatus sendFrame(std::size_t payloadLength);
    int getReply(int seconds);
    ReaderStatus transact(std::size_t payloadLength, int seconds, std::size_t replyData);
    ReaderStatus sendOnce(std::size_t payloadLength);
    ReaderStatus waitFirstByte(int seconds);

    Port& port_;
    FrameStart start_;
    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::size_t replyLength_ = 0;  // LEN of the last valid reply
};

}  // namespace hotel::drivers
