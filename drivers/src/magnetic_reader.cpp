/*
 * Runs card reads and writes on two families of magnetic reader over one Port. cardRead and
 * cardWrite go through prepare, then their own command, then "C30", and each of these exchanges is
 * a transact call that leaves its answer in reply_ and replyLength_. The next exchange overwrites
 * that answer, so it has to be used first. The qk methods send bare slash commands as well as
 * frames, keep replies in local buffers and never touch reply_.
 */
#include "magnetic_reader.h"

#include <chrono>
#include <cstring>

namespace hotel::drivers {
namespace {

constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t ETX = 0x03;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t ENQ = 0x05;
constexpr std::uint8_t ACK = 0x06;
constexpr std::uint8_t CR = 0x0D;

constexpr int kWaitMs = 3000;
constexpr auto kTimeoutPause = std::chrono::milliseconds(10);
constexpr int kEotTries = 5;
constexpr int kMaxBytesBeforeStx = 8;
// Both positions index reply_ with its STX still at 0 and the 'P' at 1.
constexpr std::size_t kStatusFlagPosition = 7;
constexpr std::size_t kCardDataPosition = 6;

constexpr char kSetUp[] = "C0232403000000";
constexpr std::uint8_t kWritePrefix[] = {'/', 'W', 'R', '1', '/', 0xFF, 0x03, 0x13, 0x06, 0x0D};

}  // namespace

ReaderStatus MagneticReader::sendFrame(const std::uint8_t* text, std::size_t n)
{
    // 60 characters of text plus STX, ETX, BCC and CR fill the 64-byte frame exactly.
    if (n > kMaxText)
        return status::OutOfRange;
    std::array<std::uint8_t, kFrameSize> frame{};
    // Starting from ETX puts the end mark into the check without a further step; STX stays out of
    // it. For "C10" the result is 0x03 ^ 0x43 ^ 0x31 ^ 0x30 = 0x41, and an empty text gives 0x03.
    std::uint8_t bcc = ETX;
    frame[0] = STX;
    for (std::size_t i = 0; i < n; ++i) {
        frame[1 + i] = text[i];
        bcc ^= text[i];
    }
    frame[1 + n] = ETX;
    frame[2 + n] = bcc;
    frame[3 + n] = CR;
    return port_.write(frame.data(), n + 4);
}

ReaderStatus MagneticReader::waitReceive(bool discardPending)
{
    if (!port_.isOpen())
        return status::NotOpen;
    port_.setReadTimeout(kWaitMs);
    // Dropping input before the wait means that only a byte arriving from here on can end it.
    if (discardPending)
        port_.discardInput();
    const WaitResult waited = port_.waitForInput(kWaitMs);
    if (waited == WaitResult::Arrived)
        return status::Ok;
    // Any wait that ends without a character pauses before it reports, so a
    // caller retrying at once does not hammer the reader.
    port_.pause(kTimeoutPause);
    return waited == WaitResult::TimedOut ? status::NoCharacter : status::NoReply;
}

// Stores bytes up to and including CR, and got counts the CR. A full buffer also ends the read
// with Ok, so the last byte need not be CR. When a read fails, got tells how many bytes were
// stored before it.
ReaderStatus MagneticReader::readUntilCr(std::uint8_t* dst, std::size_t max, std::size_t& got)
{
    got = 0;
    while (got < max) {
        std::uint8_t b = 0;
        const ReaderStatus r = port_.readByte(b);
        if (r != status::Ok)
            return r;
        dst[got++] = b;
        if (b == CR)
            break;
    }
    return status::Ok;
}

// One command takes two rounds: the frame is answered with ACK, then ENQ fetches the real answer
// into reply_. The ACK round uses a local buffer, so a refused command leaves the previous reply_
// as it was.
ReaderStatus MagneticReader::transact(const std::uint8_t* text, std::size_t n)
{
    ReaderStatus r = sendFrame(text, n);
    if (r != status::Ok || (r = waitReceive()) != status::Ok)
        return r;
    std::uint8_t answer[kMaxReply];
    std::size_t got = 0;
    if ((r = readUntilCr(answer, sizeof answer, got)) != status::Ok)
        return r;
    if (answer[0] != ACK)
        return status::Handshake;

    const std::uint8_t enquiry[] = {ENQ, CR};
    if ((r = port_.write(enquiry, sizeof enquiry)) != status::Ok || (r = waitReceive()) != status::Ok)
        return r;
    if ((r = readUntilCr(reply_.data(), reply_.size(), replyLength_)) != status::Ok)
        return r;
    // The length is tested first because reply_ may still hold bytes of an earlier, longer answer.
    return replyLength_ >= 2 && reply_[0] == STX && reply_[1] == 'P' ? status::Ok : status::Handshake;
}

ReaderStatus MagneticReader::transact(const char* text)
{
    return transact(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

ReaderStatus MagneticReader::getStatus()
{
    const ReaderStatus r = transact("C10");
    if (r != status::Ok)
        return r;
    // The flag is the eighth byte, so the length must be at least 8 before it is looked at. An 'R'
    // there becomes NoCharacter, which makes prepare() stop before "C20".
    return replyLength_ > kStatusFlagPosition && reply_[kStatusFlagPosition] == 'R' ? status::NoCharacter
                                                                                      : status::Ok;
}

ReaderStatus MagneticReader::prepare()
{
    ReaderStatus r = transact(kSetUp);
    if (r == status::Ok)
        r = getStatus();
    if (r == status::Ok)
        r = transact("C20");
    return r;
}

ReaderStatus MagneticReader::cardRead(std::uint8_t* out)
{
    if (!out)
        return status::OutOfRange;
    const ReaderStatus ready = prepare();
    if (ready != status::Ok)
        return ready;
    const ReaderStatus r = transact("C63");
    // Must come before "C30", whose own answer replaces reply_. A 20-byte reply yields 14 bytes,
    // the closing ETX, BCC and CR among them; a full one yields 58.
    if (r == status::Ok && replyLength_ > kCardDataPosition)
        std::memcpy(out, reply_.data() + kCardDataPosition, replyLength_ - kCardDataPosition);
    // The reader expects its end command even after a failed read.
    transact("C30");
    return r;
}

ReaderStatus MagneticReader::cardWrite(const std::uint8_t* data, unsigned length)
{
    // 57 data bytes and the three of "C73" make the 60 that sendFrame accepts.
    if (length > kMaxWriteData || (length > 0 && !data))
        return status::OutOfRange;
    const ReaderStatus ready = prepare();
    if (ready != status::Ok)
        return ready;
    std::uint8_t text[kMaxText] = {'C', '7', '3'};
    if (length > 0)
        std::memcpy(text + 3, data, length);
    const ReaderStatus r = transact(text, length + 3);
    // The result is dropped so that the caller gets the status of the write itself.
    transact("C30");
    return r;
}

// Sends the text without a frame and waits for the first byte of the answer, but leaves it unread.
// The next write discards it.
ReaderStatus MagneticReader::writeAndWait(const char* text)
{
    const ReaderStatus r = port_.write(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
    return r == status::Ok ? waitReceive() : r;
}

ReaderStatus MagneticReader::qkTransact(const std::uint8_t* text, std::size_t n)
{
    ReaderStatus r = sendFrame(text, n);
    if (r != status::Ok || (r = waitReceive()) != status::Ok)
        return r;
    std::uint8_t answer[2];
    std::size_t got = 0;
    if ((r = readUntilCr(answer, sizeof answer, got)) != status::Ok)
        return r;
    if (answer[0] != ACK)
        return status::Handshake;
    // Each pass takes one byte, so up to four others may come before EOT. A pass without any byte
    // ends the call at once instead of using up a try.
    for (int i = 0; i < kEotTries; ++i) {
        std::uint8_t b = 0;
        if ((r = waitReceive()) != status::Ok || (r = port_.readByte(b)) != status::Ok)
            return r;
        if (b == EOT)
            return status::Ok;
    }
    // Leave the reader idle rather than half way through a write.
    writeAndWait("/CL0/");
    return status::Handshake;
}

ReaderStatus MagneticReader::qkCardRead(std::uint8_t* out)
{
    if (!out)
        return status::OutOfRange;
    ReaderStatus r = writeAndWait("/CL0/");
    if (r == status::Ok)
        r = writeAndWait("/RD1/");
    // What is already here is the reader's answer to "/RD1/", not card data.
    if (r == status::Ok)
        r = waitReceive(true);
    if (r != status::Ok)
        return r;

    bool started = false;
    // STX may be at the latest the eighth byte. It is consumed here and so does not appear in the
    // caller's data.
    for (int i = 0; i < kMaxBytesBeforeStx && !started; ++i) {
        std::uint8_t b = 0;
        if ((r = port_.readByte(b)) != status::Ok)
            return r;
        started = b == STX;
    }
    if (!started)
        return status::Handshake;

    // Collecting locally keeps out untouched until the whole read has succeeded.
    std::uint8_t data[kMaxReply];
    std::size_t got = 0;
    if ((r = readUntilCr(data, sizeof data, got)) != status::Ok)
        return r;
    std::memcpy(out, data, got);
    return status::Ok;
}

ReaderStatus MagneticReader::qkCardWrite(const std::uint8_t* data, unsigned length)
{
    // The write command travels separately, so the data may use all 60 characters of the frame.
    if (length > kMaxText || (length > 0 && !data))
        return status::OutOfRange;
    // Unchecked: the data frame that follows reports any failure.
    port_.write(kWritePrefix, sizeof kWritePrefix);
    return qkTransact(data, length);
}

}  // namespace hotel::drivers
