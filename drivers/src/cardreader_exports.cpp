/*
 * Exports the C entry points as thin calls into one RF reader and one magnetic reader, which share
 * the library's single port. A caller opens that port with the speed and framing its device needs,
 * issues commands, then closes it. Opening for one family therefore sets the line for the others
 * too. Statuses pass through lib.remember() on their way back, but InitCommDev and CloseCommDev
 * return zero instead.
 */
#include "cardreader.h"

#include "magnetic_reader.h"
#include "reader_library.h"

using namespace hotel::drivers;

namespace {

ReaderLibrary lib(FrameStart::SkipNoise);
// Must stay below lib: objects in one source file are constructed in order of definition, and this
// one takes lib's port.
MagneticReader magnetic(lib.port);

ReaderStatus openPort(int port, int baud, Framing framing)
{
    return lib.remember(lib.port.open(port, baud, framing));
}

ReaderStatus closePort()
{
    lib.port.close();
    // Closing reports success even when no port was open.
    return lib.remember(status::Ok);
}

}  // namespace

extern "C" {

ReaderStatus AT88RF256_12_OpenCommPort(int16_t port) { return openPort(port, 2400, Framing::Data8NoParity1Stop); }
ReaderStatus AT88RF256_12_CloseCommPort(void) { return closePort(); }

// Callers of this pair check the port with their next command, never here.
ReaderStatus InitCommDev(uint8_t port)
{
    // The argument is 0-based, openPort() counts from 1: 0 becomes 1, COM1. The sum is an int, so
    // 255 gives 256 and doesn't wrap to 0.
    openPort(port + 1, 2400, Framing::Data8NoParity1Stop);
    return status::Zero;
}

ReaderStatus CloseCommDev(uint32_t)
{
    closePort();
    return status::Zero;
}

ReaderStatus MG_OpenCommPort(int16_t port) { return openPort(port, 9600, Framing::Data8NoParity1Stop); }
ReaderStatus MG_CloseCommPort(void) { return closePort(); }
ReaderStatus MG_QK4471_OpenCommPort(int16_t port) { return openPort(port, 9600, Framing::Data7EvenParity2Stop); }
ReaderStatus MG_QK4471_CloseCommPort(void) { return closePort(); }

#include "rf_chip_exports.inc"

ReaderStatus eeWriteByte(uint32_t a, uint32_t b, const uint8_t* value)
{
    return lib.remember(lib.rf.eeWriteByte(lowByte(a), lowByte(b), value));
}
ReaderStatus eeReadByte(uint32_t a, uint32_t b, uint8_t* out)
{
    return lib.remember(lib.rf.eeReadByte(lowByte(a), lowByte(b), out));
}
ReaderStatus TI0036_Write(const uint8_t buf[10], uint8_t* type) { return lib.remember(lib.rf.ti0036Write(buf, type)); }
ReaderStatus TI0036_Read(uint8_t buf[10], uint8_t* type) { return lib.remember(lib.rf.ti0036Read(buf, type)); }
ReaderStatus TI0036_CalCRC16(const uint8_t* data, uint32_t n, uint8_t* lo, uint8_t* hi)
{
    return lib.remember(lib.rf.ti0036CalCrc16(data, lowByte(n), lo, hi));
}
// The try count is a byte argument: garbage in the upper bits must not
// turn a silent reader into a call that blocks for years.
ReaderStatus TI0034_ReadRom(uint8_t buf[10], uint32_t tries)
{
    return lib.remember(lib.rf.ti0034ReadRom(buf, lowByte(tries)));
}
ReaderStatus EM4100_ReadRom(uint8_t buf[4]) { return lib.remember(lib.rf.em4100ReadRom(buf)); }

ReaderStatus Command57(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t operation, uint32_t block, uint8_t data[4])
{
    return lib.remember(lib.rf.command57(lowByte(operation), lowByte(block), data));
}

ReaderStatus MG_CardRead(uint8_t buf[64], uint32_t) { return lib.remember(magnetic.cardRead(buf)); }
ReaderStatus MG_CardWrite(const uint8_t* data, uint32_t length)
{
    // Only the low byte of the length is passed on: 300 arrives as 44.
    return lib.remember(magnetic.cardWrite(data, lowByte(length)));
}
// Touches no port, so it succeeds whether or not one is open.
ReaderStatus MG_CLE(void) { return lib.remember(status::Ok); }
ReaderStatus MG_QK4471_CardRead(uint8_t buf[64], uint32_t) { return lib.remember(magnetic.qkCardRead(buf)); }
ReaderStatus MG_QK4471_CardWrite(const uint8_t* data, uint32_t length)
{
    return lib.remember(magnetic.qkCardWrite(data, lowByte(length)));
}

}  // extern "C"
