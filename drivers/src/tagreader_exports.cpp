/*
 * Exports C entry points around one library-wide ReaderLibrary object, so the close call acts on
 * the port that the open call left there. Both pass their status through lib.remember().
 */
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

#include "rf_chip_exports.inc"

// These answer Ok without reading an argument or touching the port, so the result says nothing
// about a chip.
ReaderStatus E5551_Aor_WakeUp(uint32_t) { return status::Ok; }
ReaderStatus E5551_Sleep(void) { return status::Ok; }
ReaderStatus E5551_Read(uint32_t, uint32_t) { return status::Ok; }
ReaderStatus E5551_WriteBlock_NoPassword(uint32_t, uint32_t, uint32_t) { return status::Ok; }
ReaderStatus E5551_WriteBlock_WithPassword(uint32_t, uint32_t, uint32_t, uint32_t) { return status::Ok; }

}  // extern "C"
