/*
 * Turns card, tag and reader commands into "S" frames and their replies into a status and data. A
 * method puts a command byte and its arguments into buffer_, and transact sends them and receives
 * the reply into the same buffer, with the reader's status at index 0 and data from index 1. A
 * reply thus destroys the request: retries must fill buffer_ again, and results must be copied out
 * before the next command. readData and writeData split byte ranges into four-byte pages for
 * readPage and writePage, while readDataCard receives its long dump directly in the caller's
 * memory.
 */
#include "rf_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace hotel::drivers {
namespace {

constexpr std::uint8_t kStart = 'S';
constexpr int kFirstByteWaitMs = 1000;
constexpr auto kTimeoutPause = std::chrono::milliseconds(10);
constexpr int kBulkReadMs = 30000;
constexpr std::size_t kBulkData = 2048;
constexpr unsigned kLastWritablePage = 6;
constexpr unsigned kLastPage = 7;
constexpr unsigned kMaxCrcInput = 16;

// "未连接" in GBK, with its terminating zero: callers show these bytes as they are.
constexpr std::uint8_t kNotConnected[] = {0xCE, 0xB4, 0xC1, 0xAC, 0xBD, 0xD3, 0x00};
constexpr char kLibraryVersion[] = "V1.01 5/5/2002 (tagreader.dll)";

// The total is cut to its low byte, so it is a sum modulo 256.
std::uint8_t sum(const std::uint8_t* bytes, std::size_t count)
{
    unsigned total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += bytes[i];
    return static_cast<std::uint8_t>(total);
}

// Reader status s other than 1 is handed to the caller as -(s AND 0x7F).
ReaderStatus fromReaderStatus(int s)
{
    // Masking off the top bit keeps the result between -127 and 0: a reader status of 0x85 becomes
    // -5.
    return s == 1 ? status::Ok : static_cast<ReaderStatus>(-(s & 0x7F));
}

}  // namespace

// Sends the first payloadLength bytes of buffer_. For beep(2) the payload 0B 02 goes out as 'S',
// 02, 0B, 02, 0D.
ReaderStatus RfReader::sendFrame(std::size_t payloadLength)
{
    std::array<std::uint8_t, kBufferSize + 3> frame{};
    if (payloadLength > kBufferSize)
        return status::OutOfRange;
    frame[0] = kStart;
    frame[1] = static_cast<std::uint8_t>(payloadLength);
    std::memcpy(frame.data() + 2, buffer_.data(), payloadLength);
    frame[2 + payloadLength] = sum(buffer_.data(), payloadLength);
    return port_.write(frame.data(), payloadLength + 3);
}

ReaderStatus RfReader::waitFirstByte(int seconds)
{
    // This time-out governs the reads that follow, not the wait below, which lasts at most one
    // second whatever the caller passed.
    port_.setReadTimeout(seconds * 1000);
    switch (port_.waitForInput(kFirstByteWaitMs)) {
    case WaitResult::Arrived: return status::Ok;
    case WaitResult::TimedOut:
        // Callers poll a silent reader in a loop; the pause keeps that loop
        // from hammering the port.
        port_.pause(kTimeoutPause);
        return status::NoReply;
    case WaitResult::Failed: break;
    }
    return status::NoReply;
}

ReaderStatus RfReader::receiveFrame(int seconds)
{
    // Cleared first, so that a failed receive cannot leave the length of an older reply behind.
    replyLength_ = 0;
    if (!port_.isOpen())
        return status::NotOpen;
    ReaderStatus r = waitFirstByte(seconds);
    if (r != status::Ok)
        return r;

    std::uint8_t head[2] = {};
    if (start_ == FrameStart::FirstByte) {
        if ((r = port_.read(head, 2)) != status::Ok)
            return r;
        if (head[0] != kStart)
            return status::IoError;
    } else {
        for (int skipped = 0;; ++skipped) {
            // Up to 64 bytes may be skipped, so an "S" in 65th place is still accepted.
            if (skipped > kMaxSkippedBytes)
                return status::IoError;
            if ((r = port_.readByte(head[0])) != status::Ok)
                return r;
            if (head[0] == kStart)
                break;
        }
        if ((r = port_.readByte(head[1])) != status::Ok)
            return r;
    }

    // A frame without even a status byte cannot be a reply.
    const std::size_t length = head[1];
    // At most 59 payload bytes, because the checksum is read into buffer_ right behind them and
    // needs the 60th.
    if (length == 0 || length > kMaxReplyLength)
        return status::IoError;
    if ((r = port_.read(buffer_.data(), length + 1)) != status::Ok)
        return r;
    if (sum(buffer_.data(), length) != buffer_[length])
        return status::IoError;
    replyLength_ = length;
    return status::Ok;
}

// The sign separates two sources: a negative value is a failure on this side of the link, while 0
// to 255 is the status byte the reader sent.
int RfReader::getReply(int seconds)
{
    const ReaderStatus r = receiveFrame(seconds);
    return r == status::Ok ? buffer_[0] : r;
}

// replyData counts the bytes expected after the status byte, so a page read passes 4 and needs a
// reply of at least 5. Longer replies are accepted too.
ReaderStatus RfReader::transact(std::size_t payloadLength, int seconds, std::size_t replyData)
{
    const ReaderStatus sent = sendFrame(payloadLength);
    if (sent != status::Ok)
        return sent;
    const int s = getReply(seconds);
    if (s < 0)
        return static_cast<ReaderStatus>(s);
    if (s != 1)
        return fromReaderStatus(s);
    // A success reply too short for its data would hand out stale buffer bytes.
    return replyLength_ >= 1 + replyData ? status::Ok : status::IoError;
}

ReaderStatus RfReader::writePage(const std::uint8_t* data, unsigned page)
{
    if (!data || page > kLastWritablePage)
        return status::OutOfRange;
    ReaderStatus r = status::Ok;
    for (int attempt = 0; attempt < 2; ++attempt) {
        buffer_[0] = 0x01;
        // The page number sits in the high four bits: page 3 gives 0x38. Reads use the same layout
        // with 4 in the low bits, so there page 3 gives 0x34.
        buffer_[1] = static_cast<std::uint8_t>(page * 16 + 0x08);
        // Filled anew for each attempt, since the reply to the first has overwritten the start of
        // buffer_.
        std::memcpy(&buffer_[2], data, 4);
        if ((r = transact(6, 3, 0)) == status::Ok)
            break;
    }
    return r;
}

// Each attempt reads the page twice, keeping the first copy in buf and comparing it with the
// second in buffer_. Only a mismatch leads to another attempt; a failed command returns at once.
// At most six reads are made, and after a failure buf may hold four unconfirmed bytes.
ReaderStatus RfReader::readPage(std::uint8_t* buf, unsigned page)
{
    if (!buf || page > kLastPage)
        return status::OutOfRange;
    // The field can corrupt a read; two equal reads in a row are trusted.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ReaderStatus r;
        for (int read = 0; read < 2; ++read) {
            buffer_[0] = 0x02;
            buffer_[1] = static_cast<std::uint8_t>(page * 16 + 0x04);
            if ((r = transact(2, 3, 4)) != status::Ok)
                return r;
            if (read == 0)
                std::memcpy(buf, &buffer_[1], 4);
        }
        if (std::memcmp(buf, &buffer_[1], 4) == 0)
            return status::Ok;
    }
    return status::Handshake;
}

ReaderStatus RfReader::writeLockByte(std::uint8_t value)
{
    // Bit 7 is set whatever the caller passes, so 0x05 is sent as 0x85.
    const std::uint8_t payload[] = {0x03, 0x0C, static_cast<std::uint8_t>(value | 0x80), 0x55, 0x55, 0x55};
    std::memcpy(buffer_.data(), payload, sizeof payload);
    return transact(sizeof payload, 3, 0);
}

ReaderStatus RfReader::writeConfigurationBits(const std::uint8_t* bits)
{
    if (!bits)
        return status::OutOfRange;
    const std::uint8_t payload[] = {0x04, 0x4C, 0x55, bits[0], bits[1], bits[2]};
    std::memcpy(buffer_.data(), payload, sizeof payload);
    return transact(sizeof payload, 3, 0);
}

ReaderStatus RfReader::writePassword(const std::uint8_t* password)
{
    if (!password)
        return status::OutOfRange;
    ReaderStatus r = status::Ok;
    for (int attempt = 0; attempt < 2; ++attempt) {
        buffer_[0] = 0x05;
        buffer_[1] = 0x1C;
        std::memcpy(&buffer_[2], password, 4);
        // Sending and receiving are separate here, unlike in writePage, so that a frame that could
        // not be sent is not tried again. Only a missing, damaged or negative reply leads to the
        // second attempt.
        if ((r = sendFrame(6)) != status::Ok)
            return r;
        const int s = getReply(3);
        r = s < 0 ? static_cast<ReaderStatus>(s) : fromReaderStatus(s);
        if (r == status::Ok)
            break;
    }
    return r;
}

ReaderStatus RfReader::disableChip()
{
    buffer_[0] = 0x06;
    buffer_[1] = 0x60;
    return transact(2, 3, 0);
}

ReaderStatus RfReader::checkPassword(const std::uint8_t* password)
{
    if (!password)
        return status::OutOfRange;
    buffer_[0] = 0x07;
    buffer_[1] = 0x70;
    std::memcpy(&buffer_[2], password, 4);
    return transact(6, 3, 0);
}

// The reply has no length byte: after "S" come 2048 data bytes and their checksum. buf must
// therefore hold 2049 bytes, and it is already overwritten when the checksum turns out wrong.
ReaderStatus RfReader::readDataCard(std::uint8_t* buf)
{
    if (!buf)
        return status::OutOfRange;
    if (!port_.isOpen())
        return status::NotOpen;
    buffer_[0] = 0x09;
    ReaderStatus r = sendFrame(1);
    if (r != status::Ok)
        return r;
    if ((r = waitFirstByte(1)) != status::Ok)
        return r;
    std::uint8_t start = 0;
    if ((r = port_.readByte(start)) != status::Ok)
        return r;
    if (start != kStart)
        return status::IoError;
    // The whole 2 KiB dump plus checksum, bounded as one read.
    port_.setReadTimeout(kBulkReadMs);
    if ((r = port_.read(buf, kBulkData + 1)) != status::Ok)
        return r;
    return sum(buf, kBulkData) == buf[kBulkData] ? status::Ok : status::IoError;
}

// Success stores five bytes without a terminating zero, failure stores the seven of kNotConnected.
// buf must have room for the longer case.
ReaderStatus RfReader::readerVersion(char* buf)
{
    if (!buf)
        return status::OutOfRange;
    buffer_[0] = 0x0A;
    const ReaderStatus r = transact(1, 1, 5);
    if (r == status::Ok)
        std::memcpy(buf, &buffer_[1], 5);
    else
        std::memcpy(buf, kNotConnected, sizeof kNotConnected);
    return r;
}

ReaderStatus RfReader::beep(std::uint8_t count)
{
    buffer_[0] = 0x0B;
    buffer_[1] = count;
    return transact(2, 1, 0);
}

ReaderStatus RfReader::powerOn()
{
    buffer_[0] = 0x0C;
    return transact(1, 1, 0);
}

ReaderStatus RfReader::powerOff()
{
    buffer_[0] = 0x0D;
    return transact(1, 1, 0);
}

ReaderStatus RfReader::eeWriteByte(std::uint8_t a, std::uint8_t b, const std::uint8_t* value)
{
    if (!value)
        return status::OutOfRange;
    buffer_[0] = 0x14;
    buffer_[1] = a;
    buffer_[2] = b;
    buffer_[3] = *value;
    return transact(4, 1, 0);
}

ReaderStatus RfReader::eeReadByte(std::uint8_t a, std::uint8_t b, std::uint8_t* out)
{
    if (!out)
        return status::OutOfRange;
    buffer_[0] = 0x15;
    buffer_[1] = a;
    buffer_[2] = b;
    const ReaderStatus r = transact(3, 1, 1);
    if (r == status::Ok)
        *out = buffer_[1];
    return r;
}

// The reader answers with a type byte and ten data bytes, and the write counts as done only if
// those ten equal buf. A difference gives Handshake, with *type already set.
ReaderStatus RfReader::ti0036Write(const std::uint8_t* buf, std::uint8_t* type)
{
    if (!buf || !type)
        return status::OutOfRange;
    buffer_[0] = 0x1E;
    buffer_[1] = 0xBB;
    buffer_[2] = 0xEB;
    std::memcpy(&buffer_[3], buf, 10);
    buffer_[13] = 0x00;
    buffer_[14] = 0x03;
    buffer_[15] = 0x00;
    const ReaderStatus r = transact(16, 3, 11);
    if (r != status::Ok)
        return r;
    *type = buffer_[1];
    return std::memcmp(&buffer_[2], buf, 10) == 0 ? status::Ok : status::Handshake;
}

ReaderStatus RfReader::ti0036Read(std::uint8_t* buf, std::uint8_t* type)
{
    if (!buf || !type)
        return status::OutOfRange;
    buffer_[0] = 0x1F;
    const ReaderStatus r = transact(1, 2, 11);
    if (r == status::Ok) {
        *type = buffer_[1];
        std::memcpy(buf, &buffer_[2], 10);
    }
    return r;
}

ReaderStatus RfReader::ti0036CalCrc16(const std::uint8_t* data, unsigned n, std::uint8_t* lo, std::uint8_t* hi)
{
    // Zero bytes are allowed, and data may then be null. With ten bytes the request is twelve
    // long: command, count and data.
    if (n > kMaxCrcInput || (n > 0 && !data) || !lo || !hi)
        return status::OutOfRange;
    buffer_[0] = 0x20;
    buffer_[1] = static_cast<std::uint8_t>(n);
    if (n > 0)
        std::memcpy(&buffer_[2], data, n);
    const ReaderStatus r = transact(2 + n, 1, 2);
    if (r == status::Ok) {
        *lo = buffer_[1];
        *hi = buffer_[2];
    }
    return r;
}

ReaderStatus RfReader::em4100ReadRom(std::uint8_t* buf)
{
    if (!buf)
        return status::OutOfRange;
    buffer_[0] = 0x23;
    const ReaderStatus r = transact(1, 3, 4);
    if (r == status::Ok)
        std::memcpy(buf, &buffer_[1], 4);
    return r;
}

// Operation 2 sends the four bytes in data to the block, and operation 3 fills data from it.
ReaderStatus RfReader::command57(unsigned operation, unsigned block, std::uint8_t* data)
{
    if (operation != 2 && operation != 3)
        return status::BadOperation;
    if (!data || block > kLastPage)
        return status::OutOfRange;
    ReaderStatus r;
    if (operation == 2) {
        buffer_[0] = 0x24;
        buffer_[1] = static_cast<std::uint8_t>(block);
        std::memcpy(&buffer_[2], data, 4);
        r = transact(6, 3, 0);
    } else {
        buffer_[0] = 0x28;
        buffer_[1] = static_cast<std::uint8_t>(block);
        r = transact(2, 3, 4);
        if (r == status::Ok)
            std::memcpy(data, &buffer_[1], 4);
    }
    // Success is 0 here rather than 1, so callers cannot test this result against Ok.
    return r == status::Ok ? status::Zero : r;
}

// Reading ten bytes from page 2 takes pages 2, 3 and 4 and copies 4, 4 and 2 bytes. Page numbers
// are checked one at a time by readPage, so a range running past the last page fails only after
// the earlier pages are in buf.
ReaderStatus RfReader::readData(std::uint8_t* buf, unsigned firstPage, unsigned count)
{
    if (!buf && count > 0)
        return status::OutOfRange;
    for (unsigned offset = 0; offset < count; offset += 4) {
        std::uint8_t page[4];
        const ReaderStatus r = readPage(page, firstPage + offset / 4);
        if (r != status::Ok)
            return r;
        // readPage always delivers four bytes; going through page keeps a short last group from
        // writing beyond count.
        std::memcpy(buf + offset, page, std::min(4u, count - offset));
    }
    return status::Ok;
}

ReaderStatus RfReader::writeData(const std::uint8_t* data, unsigned firstPage, unsigned count)
{
    if (!data && count > 0)
        return status::OutOfRange;
    for (unsigned offset = 0; offset < count; offset += 4) {
        // A short last group leaves zeros in the rest of its page.
        std::uint8_t page[4] = {};
        std::memcpy(page, data + offset, std::min(4u, count - offset));
        // A failure stops the loop but undoes nothing: pages written before it keep their new
        // contents.
        const ReaderStatus r = writePage(page, firstPage + offset / 4);
        if (r != status::Ok)
            return r;
    }
    return status::Ok;
}

ReaderStatus RfReader::readRom(std::uint8_t* buf)
{
    if (!buf)
        return status::OutOfRange;
    std::uint8_t page[4];
    const ReaderStatus r = readPage(page, kLastPage);
    if (r == status::Ok)
        std::memcpy(buf, page, 4);
    // buf must hold eight bytes. The upper four are cleared even when the read failed, while the
    // lower four change only on success.
    std::memset(buf + 4, 0, 4);
    return r;
}

// buf must hold ten bytes. A failed read or a nonzero CRC uses up one try, but a closed port, a
// type other than 'R' or a failed CRC command ends the call. With tries at 0 nothing is sent and
// the result is CrcFailed.
ReaderStatus RfReader::ti0034ReadRom(std::uint8_t* buf, unsigned tries)
{
    if (!buf)
        return status::OutOfRange;
    // Every try ends within its replies' time-outs, so the count (at most
    // 255) bounds the whole call; a closed port ends it at once.
    for (unsigned t = 0; t < tries; ++t) {
        std::uint8_t type = 0;
        const ReaderStatus r = ti0036Read(buf, &type);
        if (r == status::NotOpen)
            return r;
        if (r != status::Ok)
            continue;
        if (type != 'R')
            return status::WrongType;
        std::uint8_t lo = 0, hi = 0;
        // The reader computes the CRC, so each check costs a further exchange. It replaces
        // buffer_, but the data is already in buf.
        const ReaderStatus crc = ti0036CalCrc16(buf, 10, &lo, &hi);
        if (crc != status::Ok)
            return crc;
        // The CRC over data that ends in its own CRC is zero.
        if (lo == 0 && hi == 0)
            return status::Ok;
    }
    return status::CrcFailed;
}

ReaderStatus RfReader::libraryVersion(char* buf)
{
    if (!buf)
        return status::OutOfRange;
    // Copies the terminating zero as well, 31 bytes in all, and needs no port.
    std::memcpy(buf, kLibraryVersion, sizeof kLibraryVersion);
    return status::Ok;
}

}  // namespace hotel::drivers
