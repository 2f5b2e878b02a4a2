#pragma once

#include <chrono>
#include <functional>

#include <termios.h>

#include "reader_status.h"

namespace hotel::drivers {

enum class Framing { Data8NoParity1Stop, Data7EvenParity2Stop };

// Turns the settings a device had into those of one reader family: raw
// bytes, the family's character format and speed, no flow control of any
// kind (a reader never sends XON/XOFF, and bytes of ours must not be held
// back, nor XON/XOFF sent on our behalf). False for a baud rate no reader
// uses.
bool applyFraming(termios& tio, int baud, Framing framing);

// Asks queuedBytes (bytes still waiting in the driver, negative when the
// question failed) until nothing is left or the deadline passes, pausing
// briefly between questions. 1 when everything went out, else -12.
ReaderStatus waitUntilSent(const std::function<int()>& queuedBytes, std::chrono::steady_clock::time_point deadline);

}  // namespace hotel::drivers
