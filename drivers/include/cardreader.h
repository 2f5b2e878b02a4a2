/* cardreader: RF chips and transponders, and both magnetic reader families. */
#ifndef HOTEL_CARDREADER_H
#define HOTEL_CARDREADER_H

#include "rf_reader_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* port is 0-based (0 = COM1); always returns 0, check the next command */
HOTEL_READER_API ReaderStatus InitCommDev(uint8_t port);
/* always returns 0 */
HOTEL_READER_API ReaderStatus CloseCommDev(uint32_t ignored);

HOTEL_READER_API ReaderStatus eeWriteByte(uint32_t a, uint32_t b, const uint8_t* value);
HOTEL_READER_API ReaderStatus eeReadByte(uint32_t a, uint32_t b, uint8_t* out);

/* writes 10 bytes; -5 when the echo differs */
HOTEL_READER_API ReaderStatus TI0036_Write(const uint8_t buf[10], uint8_t* type);
HOTEL_READER_API ReaderStatus TI0036_Read(uint8_t buf[10], uint8_t* type);
/* n 0..16; the reader computes the CRC */
HOTEL_READER_API ReaderStatus TI0036_CalCRC16(const uint8_t* data, uint32_t n, uint8_t* lo, uint8_t* hi);
HOTEL_READER_API ReaderStatus TI0034_ReadRom(uint8_t buf[10], uint32_t tries);
HOTEL_READER_API ReaderStatus EM4100_ReadRom(uint8_t buf[4]);

/* operation 2 writes, 3 reads block 0..7; success is 0 */
HOTEL_READER_API ReaderStatus Command57(uint32_t ignored1, uint32_t ignored2, uint32_t ignored3, uint32_t ignored4,
                                        uint32_t operation, uint32_t block, uint8_t data[4]);

/* first family, 9600 8N1 */
HOTEL_READER_API ReaderStatus MG_OpenCommPort(int16_t port);
HOTEL_READER_API ReaderStatus MG_CloseCommPort(void);
/* buf holds 64 bytes; gets the card data up to and including its CR */
HOTEL_READER_API ReaderStatus MG_CardRead(uint8_t buf[64], uint32_t ignored);
/* length 0..57 */
HOTEL_READER_API ReaderStatus MG_CardWrite(const uint8_t* data, uint32_t length);
HOTEL_READER_API ReaderStatus MG_CLE(void);

/* second family, 9600 7E2 */
HOTEL_READER_API ReaderStatus MG_QK4471_OpenCommPort(int16_t port);
HOTEL_READER_API ReaderStatus MG_QK4471_CloseCommPort(void);
HOTEL_READER_API ReaderStatus MG_QK4471_CardRead(uint8_t buf[64], uint32_t ignored);
/* length 0..60 */
HOTEL_READER_API ReaderStatus MG_QK4471_CardWrite(const uint8_t* data, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif
