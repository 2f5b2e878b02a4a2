#include "tagreader.h"

#include "reader_library.h"

using namespace hotel::drivers;

namespace {

// This reader's replies start at the first byte; noise means a broken frame.
ReaderLibrary lib(FrameStart::FirstByte);

}  // namespace

extern "C" {

ReaderStatus AT88RF256_12_OpenCommPort(int16_t port)
{
    return lib.remember(lib.port.open(port, 2400, Framing::Data8NoParity1Stop));
}
ReaderStatus AT88RF256_12_CloseCommPort(void)
{
    lib.port.close();
    return lib.remember(status::Ok);
}

ReaderStatus AT88RF256_12_WritePage(const uint8_t data[4], uint32_t page)
{
    return lib.remember(lib.rf.writePage(data, lowByte(page)));
}
ReaderStatus AT88RF256_12_ReadPage(uint8_t buf[4], uint32_t page)
{
    return lib.remember(lib.rf.readPage(buf, lowByte(page)));
}
ReaderStatus AT88RF256_12_WriteLockByte(uint32_t value) { return lib.remember(lib.rf.writeLockByte(lowByte(value))); }
ReaderStatus AT88RF256_12_WriteConfigurationBits(const uint8_t bits[3])
{
    return lib.remember(lib.rf.writeConfigurationBits(bits));
}
ReaderStatus AT88RF256_12_WritePassword(const uint8_t password[4])
{
    return lib.remember(lib.rf.writePassword(password));
}
ReaderStatus AT88RF256_12_DisableChip(void) { return lib.remember(lib.rf.disableChip()); }
ReaderStatus AT88RF256_12_CheckPassword(const uint8_t password[4])
{
    return lib.remember(lib.rf.checkPassword(password));
}
ReaderStatus AT88RF256_12_ReadData(uint8_t* buf, uint32_t first_page, uint32_t count)
{
    return lib.remember(lib.rf.readData(buf, lowByte(first_page), lowByte(count)));
}
ReaderStatus AT88RF256_12_WriteData(const uint8_t* data, uint32_t first_page, uint32_t count)
{
    return lib.remember(lib.rf.writeData(data, lowByte(first_page), lowByte(count)));
}
ReaderStatus AT88RF256_12_ReadRom(uint8_t buf[8]) { return lib.remember(lib.rf.readRom(buf)); }
ReaderStatus AT88RF256_12_ReadDataCard(uint8_t buf[2049]) { return lib.remember(lib.rf.readDataCard(buf)); }
ReaderStatus AT88RF256_12_Beep(uint32_t count) { return lib.remember(lib.rf.beep(lowByte(count))); }
ReaderStatus AT88RF256_12_PowerOn(void) { return lib.remember(lib.rf.powerOn()); }
ReaderStatus AT88RF256_12_PowerOff(void) { return lib.remember(lib.rf.powerOff()); }
ReaderStatus GetRfDllVersion_0(char buf[31]) { return lib.remember(RfReader::libraryVersion(buf)); }
ReaderStatus GetRfRwVersion_1(char buf[7]) { return lib.remember(lib.rf.readerVersion(buf)); }

ReaderStatus E5551_Aor_WakeUp(uint32_t) { return status::Ok; }
ReaderStatus E5551_Sleep(void) { return status::Ok; }
ReaderStatus E5551_Read(uint32_t, uint32_t) { return status::Ok; }
ReaderStatus E5551_WriteBlock_NoPassword(uint32_t, uint32_t, uint32_t) { return status::Ok; }
ReaderStatus E5551_WriteBlock_WithPassword(uint32_t, uint32_t, uint32_t, uint32_t) { return status::Ok; }

}  // extern "C"
