/*
 * Plays the RF reader's side of the protocol on top of the simulated link. A request frame is
 * checked and stripped to its payload, its command byte changes or reads the model's memory, and a
 * reply is built with the status byte first. The tamper hook may then alter that reply before it
 * is framed and sent.
 */
#include "rf_reader_model.h"

namespace hotel::drivers::test {

// Sum of the bytes modulo 256, starting at index from: 0x80 and 0x90 add up to 0x110 and give
// 0x10.
std::uint8_t checksum(const Bytes& payload, std::size_t from)
{
    unsigned total = 0;
    for (std::size_t i = from; i < payload.size(); ++i)
        total += payload[i];
    return static_cast<std::uint8_t>(total);
}

// The length byte counts the payload alone, so {1} becomes 'S', 1, 1, 1. Being a single byte, it
// can describe at most 255 payload bytes.
Bytes rfFrame(const Bytes& payload)
{
    Bytes frame{'S', static_cast<std::uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(checksum(payload));
    return frame;
}

std::vector<Bytes> sentRfPayloads()
{
    std::vector<Bytes> payloads;
    for (const Bytes& m : reader().messages()) {
        // Three bytes are the least a frame has; with fewer, the iterators below would cross.
        if (m.size() >= 3 && m[0] == 'S')
            payloads.emplace_back(m.begin() + 2, m.end() - 1);
    }
    return payloads;
}

void RfReaderModel::answer(const Bytes& message, SimulatedReader& link)
{
    if (message.size() < 3 || message[0] != 'S')
        return;  // line noise from the host side: a real reader ignores it
    const Bytes request(message.begin() + 2, message.end() - 1);
    // A request with a wrong checksum gets no answer at all, so the driver sees silence and not an
    // error status.
    if (request.empty() || checksum(request) != message.back())
        return;

    RfReply reply;
    reply.payload = {1};
    auto add = [&reply](auto begin, auto end) { reply.payload.insert(reply.payload.end(), begin, end); };
    const std::uint8_t command = request[0];
    switch (command) {
    case 0x01:
        // The page number sits in the high four bits here: 0x30 means page 3. Commands 0x24 and
        // 0x28 take the whole byte as the page.
        std::copy(request.begin() + 2, request.begin() + 6, pages[request[1] >> 4].begin());
        break;
    case 0x02:
        add(pages[request[1] >> 4].begin(), pages[request[1] >> 4].end());
        break;
    case 0x09: {
        // 2048 bytes do not fit a one-byte length, so the dump goes out raw as 'S', data and
        // checksum, 2050 bytes in total.
        Bytes dump{'S'};
        dump.insert(dump.end(), bulk.begin(), bulk.end());
        dump.push_back(checksum(Bytes(bulk.begin(), bulk.end())));
        reply.raw = dump;
        break;
    }
    case 0x0A:
        add(version.begin(), version.end());
        break;
    case 0x14:
        // The address comes high byte first: 1 and 2 give 0x102. An address never written reads as
        // 0, because the map creates the entry.
        eeprom[request[1] << 8 | request[2]] = request[3];
        break;
    case 0x15:
        reply.payload.push_back(eeprom[request[1] << 8 | request[2]]);
        break;
    case 0x1E:
        reply.payload.push_back(transponderType);
        add(request.begin() + 3, request.begin() + 13);
        std::copy(request.begin() + 3, request.begin() + 13, transponder.begin());
        break;
    case 0x1F:
        reply.payload.push_back(transponderType);
        add(transponder.begin(), transponder.end());
        break;
    case 0x20:
        add(crcReply.begin(), crcReply.end());
        break;
    case 0x23:
        add(tag.begin(), tag.end());
        break;
    case 0x24:
        std::copy(request.begin() + 2, request.begin() + 6, pages[request[1]].begin());
        break;
    case 0x28:
        add(pages[request[1]].begin(), pages[request[1]].end());
        break;
    default:  // lock byte, configuration, password, disable, beep, field on/off
        break;
    }

    // Runs after the command took effect, so a write whose reply is spoiled has still changed the
    // model.
    if (tamper)
        tamper(request, reply);
    if (reply.silent)
        return;
    Bytes out = reply.noise;
    Bytes frame = reply.raw.empty() ? rfFrame(reply.payload) : reply.raw;
    // A false length or checksum applies only to a built frame; a raw reply goes out as it stands,
    // apart from cutAfter.
    if (reply.raw.empty()) {
        if (reply.length)
            frame[1] = *reply.length;
        if (reply.badChecksum)
            frame.back() ^= 0xFF;
    }
    if (reply.cutAfter && *reply.cutAfter < frame.size())
        frame.resize(*reply.cutAfter);
    out.insert(out.end(), frame.begin(), frame.end());
    link.send(out);
}

void RfReaderModel::attach()
{
    // The responder keeps a pointer to this model, so serving has to stop before the model is
    // destroyed; the fixture does that in TearDown.
    reader().serve(splitRfFrames, [this](const Bytes& message) { answer(message, reader()); });
}

}  // namespace hotel::drivers::test
