#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "rf_reader_api.h"
#include "simulated_reader.h"

namespace hotel::drivers::test {

// What the model is about to send for one request; a test's tamper hook may
// change it to play a faulty reader.
struct RfReply {
    Bytes noise;          // sent before the frame
    Bytes payload;        // status byte first
    bool silent = false;  // send nothing at all
    bool badChecksum = false;
    std::optional<std::uint8_t> length;     // LEN byte other than the payload size
    std::optional<std::size_t> cutAfter;    // send only this many frame bytes
    Bytes raw;                              // if set, sent instead of the frame
};

std::uint8_t checksum(const Bytes& payload, std::size_t from = 0);
Bytes rfFrame(const Bytes& payload);

// Payloads of the RF frames the driver sent, in order.
std::vector<Bytes> sentRfPayloads();

// A small RF reader with a chip in its field: eight pages, an EEPROM, a TI
// transponder and an EM4100 tag.
class RfReaderModel {
public:
    std::array<std::array<std::uint8_t, 4>, 8> pages{};
    std::map<int, std::uint8_t> eeprom;
    std::array<std::uint8_t, 10> transponder{'T', 'I', 0, 1, 2, 3, 4, 5, 6, 7};
    std::uint8_t transponderType = 'R';
    std::array<std::uint8_t, 2> crcReply{0, 0};
    std::array<std::uint8_t, 4> tag{0xE1, 0xE2, 0xE3, 0xE4};
    std::array<std::uint8_t, 5> version{'V', '2', '.', '1', '0'};
    std::array<std::uint8_t, 2048> bulk{};

    // Called with the request payload and the reply about to go out.
    std::function<void(const Bytes& request, RfReply& reply)> tamper;

    void answer(const Bytes& message, SimulatedReader& link);

    // Serves this model on the process's simulated reader.
    void attach();
};

// A test with the RF reader model on COM1, opened through the library the
// test program links (cardreader or tagreader: both export this pair).
class RfReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.attach();
        ASSERT_EQ(AT88RF256_12_OpenCommPort(1), 1);
        reader().clearMessages();
    }
    void TearDown() override
    {
        AT88RF256_12_CloseCommPort();
        reader().stopServing();
    }

    RfReaderModel model;
};


}  // namespace hotel::drivers::test
