/*
 * Exercises the tagreader library through its exported functions. The first tests work with the
 * port closed and check fixed results, version text and the not-open code. The others use the
 * fixture that opens COM1 on the RF reader model, first for normal chip commands and then with
 * replies spoiled through the tamper hook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <dlfcn.h>

#include "rf_reader_model.h"
#include "tagreader.h"

namespace hotel::drivers::test {
namespace {

TEST(TagReader, E5551EntriesSucceedWithoutAPort)
{
    // Closes the port first, so that the -6 from the beep below proves the E5551 calls did not
    // open one.
    AT88RF256_12_CloseCommPort();
    EXPECT_EQ(E5551_Aor_WakeUp(7), 1);
    EXPECT_EQ(E5551_Sleep(), 1);
    EXPECT_EQ(E5551_Read(1, 2), 1);
    EXPECT_EQ(E5551_WriteBlock_NoPassword(1, 2, 3), 1);
    EXPECT_EQ(E5551_WriteBlock_WithPassword(1, 2, 3, 4), 1);
    EXPECT_EQ(AT88RF256_12_Beep(1), -6) << "and they opened nothing";
}

TEST(TagReader, LibraryVersionMatchesTheCardReaderLibrary)
{
    char ours[40];
    // Filler in place of zeros, so a missing terminator would spoil the string comparison.
    std::memset(ours, 'x', sizeof ours);
    EXPECT_EQ(GetRfDllVersion_0(ours), 1);
    EXPECT_EQ(std::string(ours), "V1.01 5/5/2002 (tagreader.dll)");

    // The linked library exports the same function name, so the other version is fetched through
    // its own handle.
    void* cardreader = ::dlopen(HOTEL_CARDREADER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(cardreader, nullptr) << ::dlerror();
    auto theirVersion = reinterpret_cast<ReaderStatus (*)(char*)>(::dlsym(cardreader, "GetRfDllVersion_0"));
    ASSERT_NE(theirVersion, nullptr);
    char theirs[40];
    std::memset(theirs, 'y', sizeof theirs);
    EXPECT_EQ(theirVersion(theirs), 1);
    // 31 bytes are the 30 characters and the terminator. The fillers differ, 'x' and 'y', so bytes
    // left unwritten in both buffers cannot compare equal.
    EXPECT_EQ(0, std::memcmp(ours, theirs, 31));
    ::dlclose(cardreader);
}

TEST(TagReader, CommandsBeforeOpenGiveMinusSix)
{
    AT88RF256_12_CloseCommPort();
    std::uint8_t buf[2049] = {};
    char version[8];
    EXPECT_EQ(AT88RF256_12_ReadPage(buf, 1), -6);
    EXPECT_EQ(AT88RF256_12_WriteData(buf, 0, 4), -6);
    EXPECT_EQ(AT88RF256_12_ReadDataCard(buf), -6);
    EXPECT_EQ(GetRfRwVersion_1(version), -6);
    // Even on failure the buffer is filled: six bytes and the terminator, hence 7.
    EXPECT_EQ(0, std::memcmp(version, "\xCE\xB4\xC1\xAC\xBD\xD3", 7));
}

class TagReaderRf : public RfReaderTest {};

TEST_F(TagReaderRf, ChipCommandsWork)
{
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(AT88RF256_12_WriteData(data, 0, 6), 1);
    std::uint8_t back[8] = {};
    EXPECT_EQ(AT88RF256_12_ReadData(back, 0, 8), 1);
    // Pages hold four bytes, so six bytes end in the middle of the second page. The last two read
    // back as 0 because the model's pages start cleared.
    EXPECT_EQ(Bytes(back, back + 8), (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));

    const std::uint8_t password[4] = {0xA, 0xB, 0xC, 0xD};
    // The model answers these two commands with status 1 whatever they carry, so the exchange is
    // tested and not the password.
    EXPECT_EQ(AT88RF256_12_CheckPassword(password), 1);
    EXPECT_EQ(AT88RF256_12_PowerOff(), 1);
    // The model has a page 7 and would accept the write, so the -8 comes from the library.
    EXPECT_EQ(AT88RF256_12_WritePage(data, 7), -8);

    char version[8] = {};
    EXPECT_EQ(GetRfRwVersion_1(version), 1);
    // Takes five characters by count and so does not depend on a terminator.
    EXPECT_EQ(std::string(version, 5), "V2.10");

    std::vector<std::uint8_t> dump(2049);
    EXPECT_EQ(AT88RF256_12_ReadDataCard(dump.data()), 1);
}

// Unlike the card reader, this library takes the reply's first byte as its start.
TEST_F(TagReaderRf, ReplyMustStartAtTheFirstByte)
{
    struct Case {
        const char* name;
        std::function<void(RfReply&)> fault;
        ReaderStatus result;
    };
    // Damaged framing gives -12 and silence -2. In an intact frame the status byte decides: 0x80
    // becomes 0, and 3 becomes -3.
    const Case cases[] = {
        {"clean reply", [](RfReply&) {}, 1},
        {"one noise byte", [](RfReply& r) { r.noise = {0x00}; }, -12},
        {"wrong checksum", [](RfReply& r) { r.badChecksum = true; }, -12},
        {"length 60", [](RfReply& r) { r.length = 60; }, -12},
        {"status 0x80", [](RfReply& r) { r.payload = {0x80}; }, 0},
        {"status 3", [](RfReply& r) { r.payload = {0x03}; }, -3},
        {"silence", [](RfReply& r) { r.silent = true; }, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced on each pass, so a fault affects its own case only; the model builds a fresh
        // reply for every request.
        model.tamper = [&c](const Bytes&, RfReply& reply) { c.fault(reply); };
        EXPECT_EQ(AT88RF256_12_Beep(2), c.result);
    }
}

}  // namespace
}  // namespace hotel::drivers::test
