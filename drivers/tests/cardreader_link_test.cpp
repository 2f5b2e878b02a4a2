/*
 * Checks how the card reader library's exports open, share and release one serial device served by
 * a simulated reader. The RF and magnetic open functions put their handle into the same
 * library-wide port, so a test may open through one family, close through another and use
 * AT88RF256_12_Beep to learn the state: 1 with a port open, -6 without one. Because that port
 * outlives a test, the fixture closes it before it stops the simulated reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "cardreader.h"
#include "rf_reader_model.h"

namespace hotel::drivers::test {
namespace {

using OpenFunction = ReaderStatus (*)(int16_t);

class CardReaderLink : public ::testing::Test {
protected:
    void SetUp() override { model.attach(); }
    void TearDown() override
    {
        AT88RF256_12_CloseCommPort();
        reader().stopServing();
    }
    RfReaderModel model;
};

TEST_F(CardReaderLink, PortNumbersOutsideOneToFourTouchNothing)
{
    const struct {
        const char* name;
        OpenFunction open;
    } opens[] = {
        {"AT88RF256_12_OpenCommPort", AT88RF256_12_OpenCommPort},
        {"MG_OpenCommPort", MG_OpenCommPort},
        {"MG_QK4471_OpenCommPort", MG_QK4471_OpenCommPort},
    };
    for (const auto& o : opens) {
        for (int16_t port : {0, 5, -1, 256}) {
            SCOPED_TRACE(std::string(o.name) + " " + std::to_string(port));
            EXPECT_EQ(o.open(port), -8);
        }
    }
    // An open port stays open when a later open names no port.
    ASSERT_EQ(AT88RF256_12_OpenCommPort(1), 1);
    // SerialPort::open() looks up the device path before it closes the old port, so -8 leaves the
    // handle in place and the beep still gets its reply.
    EXPECT_EQ(AT88RF256_12_OpenCommPort(0), -8);
    EXPECT_EQ(AT88RF256_12_Beep(1), 1);
}

TEST_F(CardReaderLink, DevicesThatCannotServeFailToOpen)
{
    EXPECT_EQ(AT88RF256_12_OpenCommPort(2), -11) << "missing device";
    EXPECT_EQ(MG_OpenCommPort(3), -11) << "not a terminal";
    EXPECT_EQ(AT88RF256_12_Beep(1), -6);
}

TEST_F(CardReaderLink, CommandsBeforeOpenGiveMinusSix)
{
    std::uint8_t buf[2049] = {};
    std::uint8_t type = 0, lo = 0, hi = 0;
    char version[8];
    const struct {
        const char* name;
        std::function<ReaderStatus()> call;
    } cases[] = {
        {"ReadPage", [&] { return AT88RF256_12_ReadPage(buf, 1); }},
        {"WritePage", [&] { return AT88RF256_12_WritePage(buf, 1); }},
        {"WritePassword", [&] { return AT88RF256_12_WritePassword(buf); }},
        {"ReadDataCard", [&] { return AT88RF256_12_ReadDataCard(buf); }},
        {"ReadData", [&] { return AT88RF256_12_ReadData(buf, 0, 8); }},
        {"TI0036_CalCRC16", [&] { return TI0036_CalCRC16(buf, 4, &lo, &hi); }},
        {"TI0034_ReadRom", [&] { return TI0034_ReadRom(buf, 5); }},
        {"TI0036_Read", [&] { return TI0036_Read(buf, &type); }},
        {"Command57", [&] { return Command57(0, 0, 0, 0, 3, 1, buf); }},
        {"MG_CardRead", [&] { return MG_CardRead(buf, 0); }},
        {"MG_CardWrite", [&] { return MG_CardWrite(buf, 4); }},
        {"MG_QK4471_CardRead", [&] { return MG_QK4471_CardRead(buf, 0); }},
        {"MG_QK4471_CardWrite", [&] { return MG_QK4471_CardWrite(buf, 4); }},
        {"GetRfRwVersion_1", [&] { return GetRfRwVersion_1(version); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), -6);
    }
    // Seven bytes are compared: the six written out and the zero that ends the literal. So this
    // call fills its buffer even though it fails, and needs room for the terminator too.
    EXPECT_EQ(0, std::memcmp(version, "\xCE\xB4\xC1\xAC\xBD\xD3", 7));
    EXPECT_TRUE(reader().messages().empty());
}

TEST_F(CardReaderLink, InitAndCloseCommDevAlwaysReturnZero)
{
    // The argument counts from 0, so 1 stands for COM2 and 0 for COM1. As the result is 0 even
    // when the open fails, only a following command shows whether there is a port.
    EXPECT_EQ(InitCommDev(1), 0) << "COM2 is missing";
    EXPECT_EQ(AT88RF256_12_Beep(1), -6);

    EXPECT_EQ(InitCommDev(0), 0);
    EXPECT_EQ(AT88RF256_12_Beep(1), 1);

    EXPECT_EQ(CloseCommDev(0x12345678), 0);
    EXPECT_EQ(AT88RF256_12_Beep(1), -6);
    EXPECT_EQ(CloseCommDev(0), 0) << "closing twice";
}

TEST_F(CardReaderLink, CloseExportsReturnOne)
{
    // Whichever family's close is used, it closes the port that the magnetic open made. A second
    // close finds nothing to do and still reports 1.
    for (auto close : {AT88RF256_12_CloseCommPort, MG_CloseCommPort, MG_QK4471_CloseCommPort}) {
        ASSERT_EQ(MG_OpenCommPort(1), 1);
        EXPECT_EQ(close(), 1);
        EXPECT_EQ(AT88RF256_12_Beep(1), -6);
        EXPECT_EQ(close(), 1) << "already closed";
    }
}

TEST_F(CardReaderLink, ReopeningReleasesTheOldHandleFirst)
{
    // flock() locks belong to an open file description, so a second open of the device conflicts
    // with the first even inside one process. These repeats succeed only because the old
    // descriptor is closed before the new one is opened.
    ASSERT_EQ(AT88RF256_12_OpenCommPort(1), 1);
    EXPECT_EQ(MG_OpenCommPort(1), 1);
    EXPECT_EQ(AT88RF256_12_OpenCommPort(1), 1);
    EXPECT_EQ(AT88RF256_12_Beep(1), 1);
}

TEST_F(CardReaderLink, PortHeldElsewhereCannotBeOpened)
{
    // Another holder of the device: a lock like the one the libraries take.
    const int other = ::open(reader().devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(AT88RF256_12_OpenCommPort(1), -11);
    ::close(other);
    EXPECT_EQ(AT88RF256_12_OpenCommPort(1), 1);

    // The tag reader library, loaded beside this one, is kept out as well.
    void* tagreader = ::dlopen(HOTEL_TAGREADER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(tagreader, nullptr) << ::dlerror();
    // Both libraries export these names, so the tag reader's are looked up through its own handle;
    // a plain call reaches the card reader library.
    auto tagOpen = reinterpret_cast<OpenFunction>(::dlsym(tagreader, "AT88RF256_12_OpenCommPort"));
    auto tagClose = reinterpret_cast<ReaderStatus (*)()>(::dlsym(tagreader, "AT88RF256_12_CloseCommPort"));
    ASSERT_TRUE(tagOpen && tagClose);
    EXPECT_EQ(tagOpen(1), -11);
    AT88RF256_12_CloseCommPort();
    EXPECT_EQ(tagOpen(1), 1);
    EXPECT_EQ(AT88RF256_12_OpenCommPort(1), -11);
    tagClose();
    ::dlclose(tagreader);
}

// A pseudo-terminal forces 8 data bits without parity, so the character
// format is checked on the settings themselves (serial_line_test.cpp); here
// only what a terminal keeps: speed, stop bits, raw mode, no flow control.
TEST_F(CardReaderLink, EachFamilyConfiguresTheDevice)
{
    const struct {
        const char* name;
        OpenFunction open;
        speed_t speed;
        bool twoStops;
    } cases[] = {
        {"RF 2400 8N1", AT88RF256_12_OpenCommPort, B2400, false},
        {"first magnetic family 9600 8N1", MG_OpenCommPort, B9600, false},
        {"second magnetic family 9600 7E2", MG_QK4471_OpenCommPort, B9600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier user of the device may have left behind.
        const int other = ::open(reader().devicePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(other, 0);
        termios left{};
        ASSERT_EQ(::tcgetattr(other, &left), 0);
        left.c_iflag |= IXON | IXOFF | IXANY;
        left.c_lflag |= ICANON | ECHO;
        left.c_cflag |= CRTSCTS;
        ::cfsetspeed(&left, B4800);
        // Speed and stop bits start out different from what the row expects (4800 baud, and one
        // stop bit where two are due), so a match afterwards shows that the open set them.
        if (c.twoStops)
            left.c_cflag &= ~CSTOPB;
        else
            left.c_cflag |= CSTOPB;
        ASSERT_EQ(::tcsetattr(other, TCSANOW, &left), 0);
        // tcsetattr() reports success when it could apply just some of the changes, so the
        // settings are read back before the test relies on them.
        ASSERT_EQ(::tcgetattr(other, &left), 0);
        ASSERT_EQ(left.c_iflag & (IXON | IXOFF | IXANY), tcflag_t(IXON | IXOFF | IXANY)) << "the terminal keeps them";
        ::close(other);

        ASSERT_EQ(c.open(1), 1);
        const termios tio = reader().driverSettings();
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no XON/XOFF bytes on the line";
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "raw bytes, no line editing";
        // An RF command gets its reply on a port opened for magnetic readers too: the exports
        // share the port, and a pseudo-terminal carries bytes regardless of the configured speed.
        EXPECT_EQ(AT88RF256_12_Beep(1), 1);
        AT88RF256_12_CloseCommPort();  // the next earlier user needs the device
    }
}

}  // namespace
}  // namespace hotel::drivers::test
