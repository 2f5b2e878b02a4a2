/* RF card and tag reader entry points shared by the cardreader and tagreader
 * libraries. Every function returns a ReaderStatus: 1 success (0 for
 * Command57, InitCommDev and CloseCommDev), or a negative code:
 *   -1 magnetic reader: no character within 3 s, or the card status says "R"
 *   -2 no reply in time     -3 TI0034 CRC failed on every try
 *   -4 TI0034 type not "R"  -5 handshake, echo or double read mismatch
 *   -6 port not open        -8 argument out of range (port, page, block,
 *                              length, null buffer)
 *   -9 Command57 operation not 2 or 3   -11 port cannot be opened
 *   -12 I/O error or bad reply frame
 *   -(s & 0x7F) the reader answered with status byte s other than 1.
 * Byte arguments are 32-bit values of which the low byte counts.
 * One port per library; calls into one library must not overlap. */
#ifndef HOTEL_RF_READER_API_H
#define HOTEL_RF_READER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HOTEL_READER_API __attribute__((visibility("default")))

typedef int16_t ReaderStatus;

/* port 1..4 is COM1..COM4 (device paths come from the deployment). 2400 baud 8N1. */
HOTEL_READER_API ReaderStatus AT88RF256_12_OpenCommPort(int16_t port);
HOTEL_READER_API ReaderStatus AT88RF256_12_CloseCommPort(void);

/* page 0..6 */
HOTEL_READER_API ReaderStatus AT88RF256_12_WritePage(const uint8_t data[4], uint32_t page);
/* page 0..7; two equal reads in a row, up to three attempts, else -5 */
HOTEL_READER_API ReaderStatus AT88RF256_12_ReadPage(uint8_t buf[4], uint32_t page);
HOTEL_READER_API ReaderStatus AT88RF256_12_WriteLockByte(uint32_t value);
HOTEL_READER_API ReaderStatus AT88RF256_12_WriteConfigurationBits(const uint8_t bits[3]);
HOTEL_READER_API ReaderStatus AT88RF256_12_WritePassword(const uint8_t password[4]);
HOTEL_READER_API ReaderStatus AT88RF256_12_DisableChip(void);
HOTEL_READER_API ReaderStatus AT88RF256_12_CheckPassword(const uint8_t password[4]);
/* count 0..255 bytes from first_page on */
HOTEL_READER_API ReaderStatus AT88RF256_12_ReadData(uint8_t* buf, uint32_t first_page, uint32_t count);
/* a last group of 1..3 bytes is written as a page padded with zeros */
HOTEL_READER_API ReaderStatus AT88RF256_12_WriteData(const uint8_t* data, uint32_t first_page, uint32_t count);
/* page 7 into buf[0..3], buf[4..7] = 0 */
HOTEL_READER_API ReaderStatus AT88RF256_12_ReadRom(uint8_t buf[8]);
/* 2048 data bytes and their checksum */
HOTEL_READER_API ReaderStatus AT88RF256_12_ReadDataCard(uint8_t buf[2049]);
HOTEL_READER_API ReaderStatus AT88RF256_12_Beep(uint32_t count);
HOTEL_READER_API ReaderStatus AT88RF256_12_PowerOn(void);
HOTEL_READER_API ReaderStatus AT88RF256_12_PowerOff(void);

/* "V1.01 5/5/2002 (tagreader.dll)" with its zero; needs no port */
HOTEL_READER_API ReaderStatus GetRfDllVersion_0(char buf[31]);
/* five version bytes; on failure the GBK text for "not connected" and a zero (7 bytes) */
HOTEL_READER_API ReaderStatus GetRfRwVersion_1(char buf[7]);

#ifdef __cplusplus
}
#endif

#endif
