/*
 * Drives the magnetic card exports against scripted readers of two protocol families and compares
 * results, copied bytes and the order of what was sent. A fixture attaches its model as the reply
 * handler, opens the port and clears the message log; a test then adjusts the model, calls an
 * export and reads the log through sentNames(). dataFrame() builds the models' replies as well as
 * the expected frames, so both sides share one definition of the framing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "cardreader.h"
#include "simulated_reader.h"

namespace hotel::drivers::test {
namespace {

constexpr std::uint8_t STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, CR = 0x0D;

// Builds STX, text, ETX, BCC, CR. The BCC is the XOR of the text and ETX, leaving STX out: for
// "C10" it is 0x43 ^ 0x31 ^ 0x30 ^ 0x03 = 0x41, so the frame is 02 43 31 30 03 41 0D.
Bytes dataFrame(const std::string& text)
{
    Bytes frame{STX};
    std::uint8_t bcc = ETX;
    for (char c : text) {
        frame.push_back(static_cast<std::uint8_t>(c));
        bcc ^= static_cast<std::uint8_t>(c);
    }
    frame.insert(frame.end(), {ETX, bcc, CR});
    return frame;
}

// Names what the driver sent: the text of a data frame (checked for its
// BCC), "ENQ", a control string, or "?" for anything else.
std::vector<std::string> sentNames()
{
    std::vector<std::string> names;
    for (const Bytes& m : reader().messages()) {
        // Four bytes is a frame with empty text; anything shorter would put end() - 3 before
        // begin() + 1.
        if (m[0] == STX && m.size() >= 4) {
            const std::string text(m.begin() + 1, m.end() - 3);
            names.push_back(dataFrame(text) == m ? text : "bad frame");
        } else if (m == Bytes{ENQ, CR}) {
            names.push_back("ENQ");
        } else if (m[0] == '/') {
            names.emplace_back(m.begin(), m.begin() + 5);
        } else {
            names.push_back("?");
        }
    }
    return names;
}

// First family: ACK each frame, answer ENQ for the command acknowledged last.
struct FirstFamilyReader {
    std::string cardData = ";1234567890?";
    char statusFlag = 'N';
    std::string noAckFor;      // command text answered with NAK
    std::string refuseFor;     // command whose answer starts "N" instead of "P"
    bool silent = false;
    // Text of the latest data frame, stored even when it is answered with NAK; the next ENQ is
    // answered from it.
    std::string last;

    void attach()
    {
        // The handler keeps a pointer to this model, so the model must stay at its address until
        // serving stops. A test may assign a fresh value to it, since that does not move it.
        reader().serve(splitMagneticMessages, [this](const Bytes& m) { answer(m); });
    }

    void answer(const Bytes& m)
    {
        if (silent)
            return;
        if (m[0] == STX) {
            last.assign(m.begin() + 1, m.end() - 3);
            reader().send({last == noAckFor ? NAK : ACK, CR});
            return;
        }
        if (m != Bytes{ENQ, CR})
            return;
        const char verdict = last == refuseFor ? 'N' : 'P';
        std::string reply;
        // With STX at index 0, the status flag of "P10000N" sits at frame index 7, and the card
        // data after "P6300" begins at index 6.
        if (last == "C10")
            reply = std::string(1, verdict) + "10000" + statusFlag;
        else if (last == "C63")
            reply = std::string(1, verdict) + "6300" + cardData;
        else
            reply = std::string(1, verdict) + last;
        reader().send(dataFrame(reply));
    }
};

// Second family: ACK control strings; card data some time after "/RD1/";
// ACK CR then EOT for a data frame.
struct SecondFamilyReader {
    Bytes beforeCard = {'x', 'y'};
    std::string cardData = "%B1234^TEST?";
    bool ackFrames = true;
    Bytes afterAck = {EOT};

    void attach()
    {
        reader().serve(splitMagneticMessages, [this](const Bytes& m) { answer(m); });
    }

    // A "/WR1/" string matches no branch and gets no reply, so the ACK in a write is the one for
    // the data frame that follows it.
    void answer(const Bytes& m)
    {
        if (m == bytesOf("/CL0/")) {
            reader().send({ACK});
        } else if (m == bytesOf("/RD1/")) {
            reader().send({ACK});
            Bytes card = beforeCard;
            const Bytes frame = dataFrame(cardData);
            card.insert(card.end(), frame.begin(), frame.end());
            reader().sendAfter(300, card);  // the swipe comes a little later
        } else if (m[0] == STX) {
            if (!ackFrames) {
                reader().send({NAK, CR});
                return;
            }
            reader().send({ACK, CR});
            reader().sendAfter(50, afterAck);
        }
    }
};

class MagneticFirstFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.attach();
        ASSERT_EQ(MG_OpenCommPort(1), 1);
        reader().clearMessages();
    }
    void TearDown() override
    {
        MG_CloseCommPort();
        reader().stopServing();
    }
    FirstFamilyReader model;
};

// What the log holds after the preparation that precedes a read or write command: three commands,
// each followed by the ENQ that fetches its answer.
const std::vector<std::string> kPrepare = {"C0232403000000", "ENQ", "C10", "ENQ", "C20", "ENQ"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MagneticFirstFamily, CardReadCopiesTheDataFromPositionSix)
{
    std::uint8_t buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(MG_CardRead(buf, 0), 1);
    // Twelve characters of card data plus ETX, BCC and CR make 15 bytes; the 0xEE fill shows that
    // byte 15 of the buffer is left alone.
    const Bytes expected = [&] {
        Bytes frame = dataFrame("P6300" + model.cardData);
        return Bytes(frame.begin() + 6, frame.end());
    }();
    EXPECT_EQ(Bytes(buf, buf + expected.size()), expected);
    EXPECT_EQ(buf[expected.size()], 0xEE);
    EXPECT_EQ(sentNames(), kPrepare + std::vector<std::string>({"C63", "ENQ", "C30", "ENQ"}));
}

TEST_F(MagneticFirstFamily, FailuresStopTheSequenceWhereTheyHappen)
{
    struct Case {
        const char* name;
        std::function<void(FirstFamilyReader&)> setUp;
        ReaderStatus result;
        std::vector<std::string> sent;
    };
    // Where the sequence breaks decides what is still sent: failures during preparation end it at
    // once, but once C63 has gone out, C30 and its ENQ follow even though the result stays -5.
    const Case cases[] = {
        {"no ACK: no ENQ follows", [](auto& r) { r.noAckFor = "C0232403000000"; }, -5, {"C0232403000000"}},
        {"status R stops after the status query", [](auto& r) { r.statusFlag = 'R'; }, -1,
         {"C0232403000000", "ENQ", "C10", "ENQ"}},
        {"answer not STX P", [](auto& r) { r.refuseFor = "C20"; }, -5, kPrepare},
        {"failed read still ends with C30", [](auto& r) { r.refuseFor = "C63"; }, -5,
         kPrepare + std::vector<std::string>{"C63", "ENQ", "C30", "ENQ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = FirstFamilyReader{};
        c.setUp(model);
        reader().clearMessages();
        std::uint8_t buf[64];
        EXPECT_EQ(MG_CardRead(buf, 0), c.result);
        EXPECT_EQ(sentNames(), c.sent);
    }
}

TEST_F(MagneticFirstFamily, CardWriteSendsC73WithTheData)
{
    const std::string data = "0123456789";
    EXPECT_EQ(MG_CardWrite(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 1);
    EXPECT_EQ(sentNames(), kPrepare + std::vector<std::string>({"C73" + data, "ENQ", "C30", "ENQ"}));

    // refuseFor is compared with the whole command text, so the data has to be included.
    model.refuseFor = "C73" + data;
    reader().clearMessages();
    EXPECT_EQ(MG_CardWrite(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), -5);
    EXPECT_EQ(sentNames().back(), "ENQ");
    EXPECT_EQ(sentNames().end()[-2], "C30");
}

TEST_F(MagneticFirstFamily, WriteDataMustFitTheFrame)
{
    // The limit is a 64-byte frame: STX, "C73", 57 data bytes, ETX, BCC and CR make 64, and a 58th
    // data byte is refused before anything is sent.
    const std::string data(58, '7');
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    EXPECT_EQ(MG_CardWrite(bytes, 58), -8);
    EXPECT_TRUE(reader().messages().empty());
    EXPECT_EQ(MG_CardWrite(bytes, 57), 1);
    EXPECT_EQ(sentNames()[6], "C73" + data.substr(0, 57));
}

TEST_F(MagneticFirstFamily, SilentReaderTimesOutAfterThreeSeconds)
{
    model.silent = true;
    std::uint8_t buf[64];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MG_CardRead(buf, 0), -1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The range leaves slack for scheduling, yet stays below the six seconds that a second full
    // wait would take.
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 4.5);
}

TEST(MagneticReader, ClearDoesNothingAndSucceeds)
{
    EXPECT_EQ(MG_CLE(), 1);
}

class MagneticSecondFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.attach();
        ASSERT_EQ(MG_QK4471_OpenCommPort(1), 1);
        reader().clearMessages();
    }
    void TearDown() override
    {
        MG_QK4471_CloseCommPort();
        reader().stopServing();
    }
    SecondFamilyReader model;
};

TEST_F(MagneticSecondFamily, CardReadSkipsToStxAndCopiesThroughCr)
{
    std::uint8_t buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(MG_QK4471_CardRead(buf, 0), 1);
    const Bytes frame = dataFrame(model.cardData);
    const Bytes expected(frame.begin() + 1, frame.end());
    EXPECT_EQ(Bytes(buf, buf + expected.size()), expected);
    EXPECT_EQ(buf[expected.size()], 0xEE);
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"/CL0/", "/RD1/"}));
}

TEST_F(MagneticSecondFamily, CardReadWithoutStxFails)
{
    // The STX of the frame comes tenth, after nine other bytes; -5 shows that the search does not
    // go that far.
    model.beforeCard = Bytes(9, 'z');
    std::uint8_t buf[64];
    EXPECT_EQ(MG_QK4471_CardRead(buf, 0), -5);
}

TEST_F(MagneticSecondFamily, CardReadStopsAtSixtyFourBytes)
{
    // The CR lies beyond 64 bytes, so the copy ends at that limit and still counts as success; the
    // eight extra bytes of the buffer reveal an overrun.
    model.cardData = std::string(80, '5');
    std::uint8_t buf[64 + 8];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(MG_QK4471_CardRead(buf, 0), 1);
    EXPECT_EQ(buf[63], '5');
    EXPECT_EQ(buf[64], 0xEE);
}

TEST_F(MagneticSecondFamily, CardWriteEndsWithEot)
{
    const std::string data = "%B99^CARD?";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    struct Case {
        const char* name;
        bool ack;
        Bytes afterAck;
        ReaderStatus result;
        std::vector<std::string> sent;
    };
    // EOT may follow other bytes, but five bytes without it fail the write and add a "/CL0/" to
    // the log. A frame refused with NAK ends the call with no further message.
    const Case cases[] = {
        {"EOT", true, {EOT}, 1, {"/WR1/", data}},
        {"EOT after other bytes", true, {'a', 'b', EOT}, 1, {"/WR1/", data}},
        {"five bytes without EOT", true, bytesOf("abcde"), -5, {"/WR1/", data, "/CL0/"}},
        {"no ACK", false, {}, -5, {"/WR1/", data}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.ackFrames = c.ack;
        model.afterAck = c.afterAck;
        reader().clearMessages();
        EXPECT_EQ(MG_QK4471_CardWrite(bytes, data.size()), c.result);
        EXPECT_EQ(sentNames(), c.sent);
    }
    // sentNames() shows just the first five bytes, so the five that follow "/WR1/" are compared
    // here, on the messages of the last case.
    const auto prefix = reader().messages().front();
    EXPECT_EQ(prefix, (Bytes{'/', 'W', 'R', '1', '/', 0xFF, 0x03, 0x13, 0x06, 0x0D}));
}

TEST_F(MagneticSecondFamily, WriteDataMustFitTheFrame)
{
    // With no command text in front, 60 data bytes plus STX, ETX, BCC and CR fill the 64-byte
    // frame; 61 are refused unsent.
    const std::string data(61, '1');
    EXPECT_EQ(MG_QK4471_CardWrite(reinterpret_cast<const std::uint8_t*>(data.data()), 61), -8);
    EXPECT_TRUE(reader().messages().empty());
    EXPECT_EQ(MG_QK4471_CardWrite(reinterpret_cast<const std::uint8_t*>(data.data()), 60), 1);
}

}  // namespace
}  // namespace hotel::drivers::test
