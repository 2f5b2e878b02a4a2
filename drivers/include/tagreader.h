/* tagreader: the RF chip commands and inert E5551 entry points. */
#ifndef HOTEL_TAGREADER_H
#define HOTEL_TAGREADER_H

#include "rf_reader_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kept for callers built against the full set; they do nothing and return 1. */
HOTEL_READER_API ReaderStatus E5551_Aor_WakeUp(uint32_t a);
HOTEL_READER_API ReaderStatus E5551_Sleep(void);
HOTEL_READER_API ReaderStatus E5551_Read(uint32_t a, uint32_t b);
HOTEL_READER_API ReaderStatus E5551_WriteBlock_NoPassword(uint32_t a, uint32_t b, uint32_t c);
HOTEL_READER_API ReaderStatus E5551_WriteBlock_WithPassword(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

#ifdef __cplusplus
}
#endif

#endif
