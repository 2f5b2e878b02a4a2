/*
 * Runs the RF chip exports against a simulated reader and compares both directions: the payloads
 * that were sent, and the results and bytes handed back. The model answers from its own pages and
 * transponder data, and a test can set model.tamper to alter a reply, which is how checksum
 * errors, silence and unstable reads are produced. Where a table or loop counts messages per row,
 * the log is cleared before the call so that sentRfPayloads() covers that row alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "cardreader.h"
#include "rf_reader_model.h"

namespace hotel::drivers::test {
namespace {

// Seven bytes including the zero at the end, so a comparison over sizeof also checks that the text
// is terminated.
constexpr std::uint8_t kNotConnectedGbk[] = {0xCE, 0xB4, 0xC1, 0xAC, 0xBD, 0xD3, 0x00};

class CardReaderRf : public RfReaderTest {};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(CardReaderRf, EachCommandSendsItsFrame)
{
    std::uint8_t buf[2049] = {};
    std::uint8_t type = 0, lo = 0, hi = 0, value = 0x5A;
    const std::uint8_t four[4] = {0x11, 0x22, 0x33, 0x44};
    const std::uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    char text[8] = {};

    struct Case {
        const char* name;
        std::function<ReaderStatus()> call;
        std::vector<Bytes> payloads;
        ReaderStatus result = 1;
    };
    // Page commands pack the page number into the high four bits of the second byte: writing page
    // 2 sends 0x28 and reading page 3 sends 0x34. The lock byte 0x12 goes out as 0x92, with the
    // top bit set. Configuration bits take three of the four bytes passed in, after a 0x55. A beep
    // of 0x103 is cut to 0x03. The first four arguments of Command57 do not reach the frame: nines
    // and zeros give the same payload.
    const Case cases[] = {
        {"WritePage", [&] { return AT88RF256_12_WritePage(four, 2); }, {{0x01, 0x28, 0x11, 0x22, 0x33, 0x44}}},
        {"ReadPage reads twice", [&] { return AT88RF256_12_ReadPage(buf, 3); }, {{0x02, 0x34}, {0x02, 0x34}}},
        {"ReadRom is page 7", [&] { return AT88RF256_12_ReadRom(buf); }, {{0x02, 0x74}, {0x02, 0x74}}},
        {"WriteLockByte", [&] { return AT88RF256_12_WriteLockByte(0x12); }, {{0x03, 0x0C, 0x92, 0x55, 0x55, 0x55}}},
        {"WriteConfigurationBits", [&] { return AT88RF256_12_WriteConfigurationBits(four); },
         {{0x04, 0x4C, 0x55, 0x11, 0x22, 0x33}}},
        {"WritePassword", [&] { return AT88RF256_12_WritePassword(four); }, {{0x05, 0x1C, 0x11, 0x22, 0x33, 0x44}}},
        {"DisableChip", [&] { return AT88RF256_12_DisableChip(); }, {{0x06, 0x60}}},
        {"CheckPassword", [&] { return AT88RF256_12_CheckPassword(four); }, {{0x07, 0x70, 0x11, 0x22, 0x33, 0x44}}},
        {"ReadDataCard", [&] { return AT88RF256_12_ReadDataCard(buf); }, {{0x09}}},
        {"GetRfRwVersion_1", [&] { return GetRfRwVersion_1(text); }, {{0x0A}}},
        {"Beep takes the low byte", [&] { return AT88RF256_12_Beep(0x103); }, {{0x0B, 0x03}}},
        {"PowerOn", [&] { return AT88RF256_12_PowerOn(); }, {{0x0C}}},
        {"PowerOff", [&] { return AT88RF256_12_PowerOff(); }, {{0x0D}}},
        {"eeWriteByte", [&] { return eeWriteByte(1, 2, &value); }, {{0x14, 0x01, 0x02, 0x5A}}},
        {"eeReadByte", [&] { return eeReadByte(1, 2, &value); }, {{0x15, 0x01, 0x02}}},
        {"TI0036_Write", [&] { return TI0036_Write(ten, &type); },
         {{0x1E, 0xBB, 0xEB, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00, 0x03, 0x00}}},
        {"TI0036_Read", [&] { return TI0036_Read(buf, &type); }, {{0x1F}}},
        {"TI0036_CalCRC16", [&] { return TI0036_CalCRC16(ten, 3, &lo, &hi); }, {{0x20, 0x03, 0, 1, 2}}},
        {"EM4100_ReadRom", [&] { return EM4100_ReadRom(buf); }, {{0x23}}},
        {"Command57 write succeeds with 0", [&] { return Command57(9, 9, 9, 9, 2, 5, buf); },
         {{0x24, 0x05, 0, 0, 0, 0}}, 0},
        {"Command57 read succeeds with 0", [&] { return Command57(9, 9, 9, 9, 3, 5, buf); }, {{0x28, 0x05}}, 0},
        {"Command57 takes the low byte of the block", [&] { return Command57(0, 0, 0, 0, 3, 0x105, buf); },
         {{0x28, 0x05}}, 0},
        {"Command57 takes the low byte of the operation", [&] { return Command57(0, 0, 0, 0, 0x10003, 5, buf); },
         {{0x28, 0x05}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows leave reply data in buf, and the Command57 write sends its contents, so buf
        // has to be zero again for the four expected zero bytes.
        std::memset(buf, 0, sizeof buf);
        reader().clearMessages();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(sentRfPayloads(), c.payloads);
    }
}

TEST_F(CardReaderRf, RepliesReachTheCaller)
{
    model.pages[3] = {9, 8, 7, 6};
    model.pages[7] = {0xA0, 0xA1, 0xA2, 0xA3};
    model.version = {'R', 'W', '1', '.', '2'};

    std::uint8_t page[4] = {};
    EXPECT_EQ(AT88RF256_12_ReadPage(page, 3), 1);
    EXPECT_EQ(Bytes(page, page + 4), (Bytes{9, 8, 7, 6}));

    // ReadRom writes eight bytes although a page has four: the rest is set to zero, which the 0xEE
    // fill makes visible.
    std::uint8_t rom[8];
    std::memset(rom, 0xEE, sizeof rom);
    EXPECT_EQ(AT88RF256_12_ReadRom(rom), 1);
    EXPECT_EQ(Bytes(rom, rom + 8), (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0}));

    const std::uint8_t written[4] = {1, 2, 3, 4};
    EXPECT_EQ(AT88RF256_12_WritePage(written, 5), 1);
    // Command57 gets back what WritePage stored on page 5, so block and page numbers name the same
    // place.
    EXPECT_EQ(Command57(0, 0, 0, 0, 3, 5, page), 0);
    EXPECT_EQ(Bytes(page, page + 4), (Bytes{1, 2, 3, 4}));

    std::uint8_t value = 0x77, out = 0;
    EXPECT_EQ(eeWriteByte(0x01, 0x80, &value), 1);
    EXPECT_EQ(eeReadByte(0x01, 0x80, &out), 1);
    EXPECT_EQ(out, 0x77);

    char version[8] = {};
    EXPECT_EQ(GetRfRwVersion_1(version), 1);
    EXPECT_EQ(std::string(version, 5), "RW1.2");

    std::uint8_t ti[10] = {}, type = 0;
    EXPECT_EQ(TI0036_Read(ti, &type), 1);
    EXPECT_EQ(type, 'R');
    EXPECT_EQ(Bytes(ti, ti + 10), Bytes(model.transponder.begin(), model.transponder.end()));

    std::uint8_t tag[4] = {};
    EXPECT_EQ(EM4100_ReadRom(tag), 1);
    EXPECT_EQ(Bytes(tag, tag + 4), (Bytes{0xE1, 0xE2, 0xE3, 0xE4}));

    // The first reply byte is the low half and the second the high half. Sixteen input bytes are
    // accepted, while 17 give -8 in ArgumentsOutOfRangeSendNothing.
    model.crcReply = {0x34, 0x12};
    std::uint8_t lo = 0, hi = 0;
    const std::uint8_t sixteen[16] = {};
    EXPECT_EQ(TI0036_CalCRC16(sixteen, 16, &lo, &hi), 1);
    EXPECT_EQ(lo, 0x34);
    EXPECT_EQ(hi, 0x12);
}

TEST_F(CardReaderRf, ArgumentsOutOfRangeSendNothing)
{
    std::uint8_t buf[16] = {};
    std::uint8_t lo, hi;
    struct Case {
        const char* name;
        std::function<ReaderStatus()> call;
        ReaderStatus result;
    };
    // Command57's operation and TI0034_ReadRom's try count are cut to their low byte before they
    // are judged, so operation 0x104 counts as 4 and 0x100 tries as none. An empty ReadData or
    // WriteData is a success, while TI0034_ReadRom without a try ends with -3, the code it also
    // gives when the CRC fails every time.
    const Case cases[] = {
        {"page 7 cannot be written", [&] { return AT88RF256_12_WritePage(buf, 7); }, -8},
        {"page 8 cannot be read", [&] { return AT88RF256_12_ReadPage(buf, 8); }, -8},
        {"CRC over 17 bytes", [&] { return TI0036_CalCRC16(buf, 17, &lo, &hi); }, -8},
        {"Command57 block 8", [&] { return Command57(0, 0, 0, 0, 3, 8, buf); }, -8},
        {"Command57 operation 1", [&] { return Command57(0, 0, 0, 0, 1, 0, buf); }, -9},
        {"Command57 operation 4", [&] { return Command57(0, 0, 0, 0, 4, 0, buf); }, -9},
        {"Command57 operation 0x104 is 4", [&] { return Command57(0, 0, 0, 0, 0x104, 5, buf); }, -9},
        {"no buffer", [&] { return AT88RF256_12_ReadPage(nullptr, 1); }, -8},
        {"no version buffer", [&] { return GetRfRwVersion_1(nullptr); }, -8},
        {"ReadData of nothing", [&] { return AT88RF256_12_ReadData(buf, 1, 0); }, 1},
        {"WriteData of nothing", [&] { return AT88RF256_12_WriteData(buf, 1, 0); }, 1},
        {"TI0034 with no tries", [&] { return TI0034_ReadRom(buf, 0); }, -3},
        {"TI0034 with 0x100 tries is no tries", [&] { return TI0034_ReadRom(buf, 0x100); }, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
    }
    EXPECT_TRUE(reader().messages().empty());
}

// One reply fault per row, seen through a command that waits 1 s.
TEST_F(CardReaderRf, FaultyRepliesGiveTheirCodes)
{
    struct Case {
        const char* name;
        std::function<void(RfReply&)> fault;
        ReaderStatus result;
    };
    // The result is the negated low seven bits of the status byte, with 1 as success: 0x85 gives
    // -5, 0xFF gives -127 and 0x80 gives 0. A malformed frame gives -12, and one that does not
    // arrive in full gives -2, the same as silence. Skipping noise has a limit: 4 bytes pass and
    // 80 do not.
    const Case cases[] = {
        {"noise before the frame is skipped", [](RfReply& r) { r.noise = {0x00, 0xFF, 0x13, 0x53 ^ 0x20}; }, 1},
        {"endless noise", [](RfReply& r) { r.noise = Bytes(80, 0x11); }, -12},
        {"wrong checksum", [](RfReply& r) { r.badChecksum = true; }, -12},
        {"length 60 does not fit", [](RfReply& r) { r.length = 60; r.payload.resize(60, 1); }, -12},
        {"length 0 has no status", [](RfReply& r) { r.payload.clear(); }, -12},
        {"status 0", [](RfReply& r) { r.payload = {0x00}; }, 0},
        {"status 0x80", [](RfReply& r) { r.payload = {0x80}; }, 0},
        {"status 0x85", [](RfReply& r) { r.payload = {0x85}; }, -5},
        {"status 2", [](RfReply& r) { r.payload = {0x02}; }, -2},
        {"status 0xFF", [](RfReply& r) { r.payload = {0xFF}; }, -127},
        {"frame cut short", [](RfReply& r) { r.payload = {1, 2, 3}; r.cutAfter = 3; }, -2},
        {"silence", [](RfReply& r) { r.silent = true; }, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.tamper = [&c](const Bytes&, RfReply& reply) { c.fault(reply); };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(AT88RF256_12_Beep(1), c.result);
        EXPECT_LT(secondsSince(start), 2.5);
    }
}

TEST_F(CardReaderRf, SuccessReplyTooShortForItsDataIsRejected)
{
    // The status says success, but two data bytes follow where a page needs four. The result is
    // -12 and nothing is copied, not even the two that came.
    model.tamper = [](const Bytes&, RfReply& reply) { reply.payload = {1, 0xAB, 0xCD}; };
    std::uint8_t page[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(AT88RF256_12_ReadPage(page, 1), -12);
    EXPECT_EQ(Bytes(page, page + 4), (Bytes{0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(CardReaderRf, ReadPageTrustsOnlyTwoEqualReads)
{
    model.pages[2] = {1, 2, 3, 4};
    // After one unstable attempt the next one succeeds, so four requests are sent; with three, the
    // attempts are used up after six requests and the result is -5.
    for (int unstableAttempts : {1, 3}) {
        SCOPED_TRACE(unstableAttempts);
        int reads = 0;
        // The second read of each unstable attempt comes back changed.
        model.tamper = [&](const Bytes&, RfReply& reply) {
            ++reads;
            // Even reads are the second of a pair, and reads / 2 is the attempt number: with one
            // unstable attempt, read 2 is changed and read 4 is not. Byte 0 of the payload is the
            // status, so byte 4 is the last byte of the page.
            if (reads % 2 == 0 && reads / 2 <= unstableAttempts)
                reply.payload[4] ^= 0x01;
        };
        reader().clearMessages();
        std::uint8_t page[4] = {};
        const ReaderStatus result = AT88RF256_12_ReadPage(page, 2);
        if (unstableAttempts < 3) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Bytes(page, page + 4), (Bytes{1, 2, 3, 4}));
            EXPECT_EQ(sentRfPayloads().size(), 2u * (unstableAttempts + 1));
        } else {
            EXPECT_EQ(result, -5);
            EXPECT_EQ(sentRfPayloads().size(), 6u);
        }
    }
}

TEST_F(CardReaderRf, PageAndPasswordWritesTryTwice)
{
    const std::uint8_t data[4] = {5, 6, 7, 8};
    struct Case {
        const char* name;
        std::function<ReaderStatus()> call;
    };
    const Case cases[] = {
        {"WritePage", [&] { return AT88RF256_12_WritePage(data, 1); }},
        {"WritePassword", [&] { return AT88RF256_12_WritePassword(data); }},
    };
    for (const Case& c : cases) {
        for (int failures : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " failing " + std::to_string(failures));
            int seen = 0;
            model.tamper = [&](const Bytes&, RfReply& reply) {
                // The first replies, as many as failures says, carry status 3, so one failure is
                // cured by the second try and two leave -3. Two requests go out in both cases,
                // which shows there is no third try.
                if (seen++ < failures)
                    reply.payload = {0x03};
            };
            reader().clearMessages();
            EXPECT_EQ(c.call(), failures < 2 ? 1 : -3);
            EXPECT_EQ(sentRfPayloads().size(), 2u);
        }
    }
}

TEST_F(CardReaderRf, ReadDataSpansPagesAndStopsAtCount)
{
    model.pages[1] = {1, 2, 3, 4};
    model.pages[2] = {5, 6, 7, 8};
    model.pages[3] = {9, 10, 11, 12};
    std::uint8_t buf[12];
    std::memset(buf, 0xEE, sizeof buf);
    // Ten bytes take pages 1 and 2 whole and two bytes of page 3; the other two of that page are
    // not handed over.
    EXPECT_EQ(AT88RF256_12_ReadData(buf, 1, 10), 1);
    EXPECT_EQ(Bytes(buf, buf + 12), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE, 0xEE}));

    // Past the last page the read stops with the page's range error.
    EXPECT_EQ(AT88RF256_12_ReadData(buf, 7, 8), -8);
}

TEST_F(CardReaderRf, WriteDataPadsTheLastPage)
{
    // Padding is zero and not what page 3 held before: six bytes from page 2 on go out as 1 2 3 4
    // and 5 6 0 0.
    model.pages[3] = {0xEE, 0xEE, 0xEE, 0xEE};
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(AT88RF256_12_WriteData(data, 2, 6), 1);
    EXPECT_EQ(sentRfPayloads(), (std::vector<Bytes>{{0x01, 0x28, 1, 2, 3, 4}, {0x01, 0x38, 5, 6, 0, 0}}));

    // A write that runs into page 7 stops there.
    const std::uint8_t more[8] = {};
    EXPECT_EQ(AT88RF256_12_WriteData(more, 6, 8), -8);
}

TEST_F(CardReaderRf, ReadDataCardChecksTheDump)
{
    // Multiplying by an odd number gives 256 different byte values before the pattern repeats, so
    // shifted or dropped bytes show up in the comparison.
    for (std::size_t i = 0; i < model.bulk.size(); ++i)
        model.bulk[i] = static_cast<std::uint8_t>(i * 7);
    // The call fills 2049 bytes; the extra one is a guard that must keep its 0xEE.
    std::vector<std::uint8_t> buf(2049 + 1, 0xEE);
    EXPECT_EQ(AT88RF256_12_ReadDataCard(buf.data()), 1);
    EXPECT_TRUE(std::equal(model.bulk.begin(), model.bulk.end(), buf.begin()));
    EXPECT_EQ(buf[2049], 0xEE);

    struct Case {
        const char* name;
        std::function<void(Bytes&)> fault;
        ReaderStatus result;
    };
    // A reply refused at its first byte leaves the rest of the dump still
    // arriving, after the next command's input flush: that case goes last.
    const Case cases[] = {
        {"silence", [](Bytes& raw) { raw.clear(); }, -2},
        {"wrong checksum", [](Bytes& raw) { raw.back() ^= 1; }, -12},
        {"not started by S", [](Bytes& raw) { raw[0] = 'X'; }, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.tamper = [&c](const Bytes&, RfReply& reply) {
            c.fault(reply.raw);
            reply.silent = reply.raw.empty();
        };
        EXPECT_EQ(AT88RF256_12_ReadDataCard(buf.data()), c.result);
    }
}

TEST_F(CardReaderRf, ReaderVersionFailureSaysNotConnected)
{
    // The low seven bits of 0x82 are 2, hence -2. The call still writes to the caller's buffer, so
    // after a failure version holds a text and not the 'x' fill.
    model.tamper = [](const Bytes&, RfReply& reply) { reply.payload = {0x82}; };
    char version[8];
    std::memset(version, 'x', sizeof version);
    EXPECT_EQ(GetRfRwVersion_1(version), -2);
    EXPECT_EQ(0, std::memcmp(version, kNotConnectedGbk, sizeof kNotConnectedGbk));
}

TEST_F(CardReaderRf, TransponderWriteComparesTheEcho)
{
    const std::uint8_t data[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    std::uint8_t type = 0;
    EXPECT_EQ(TI0036_Write(data, &type), 1);

    model.transponderType = 'W';
    // Changes one bit of the echoed data but not the type, which is why type is still stored as
    // 'W' although the call fails with -5.
    model.tamper = [](const Bytes&, RfReply& reply) { reply.payload[11] ^= 0x40; };
    EXPECT_EQ(TI0036_Write(data, &type), -5);
    EXPECT_EQ(type, 'W');
}

TEST_F(CardReaderRf, Ti0034ChecksTypeAndCrc)
{
    std::uint8_t buf[10];
    struct Case {
        const char* name;
        std::uint8_t type;
        std::array<std::uint8_t, 2> crc;
        unsigned tries;
        ReaderStatus result;
        std::size_t requests;
    };
    // A try is a read and, if the type is 'R', a CRC request over the ten bytes. Three tries whose
    // CRC reply is not zero thus send 6 requests, and 0x102 tries, cut to 2, send 4. A wrong type
    // gives -4 after a single read, with no further try.
    const Case cases[] = {
        {"good CRC", 'R', {0, 0}, 3, 1, 2},
        {"wrong type", 'X', {0, 0}, 3, -4, 1},
        {"CRC fails every time", 'R', {0, 1}, 3, -3, 6},
        // Only the low byte counts: garbage above it adds no tries.
        {"0x102 tries are two", 'R', {0, 1}, 0x102, -3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.transponderType = c.type;
        model.crcReply = c.crc;
        reader().clearMessages();
        EXPECT_EQ(TI0034_ReadRom(buf, c.tries), c.result);
        const auto sent = sentRfPayloads();
        ASSERT_EQ(sent.size(), c.requests);
        if (c.requests >= 2) {
            EXPECT_EQ(sent[1], (Bytes{0x20, 10, 'T', 'I', 0, 1, 2, 3, 4, 5, 6, 7}));
        }
    }
}

TEST_F(CardReaderRf, Ti0034TriesAgainAfterAFailedRead)
{
    int reads = 0;
    model.tamper = [&](const Bytes& request, RfReply& reply) {
        // 0x1F is the read request. The increment runs just for those, so CRC requests are neither
        // counted nor spoiled, and the first read alone gets a bad checksum.
        if (request[0] == 0x1F && reads++ == 0)
            reply.badChecksum = true;
    };
    std::uint8_t buf[10];
    EXPECT_EQ(TI0034_ReadRom(buf, 2), 1);
    EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace hotel::drivers::test
