#include <gtest/gtest.h>

#include <cstdlib>

#include "simulated_reader.h"

namespace hotel::drivers::test {

SimulatedReader& reader()
{
    static SimulatedReader instance;
    return instance;
}

}  // namespace hotel::drivers::test

// The port table is read once per process, so it is set before any test runs:
// COM1 is the simulated reader, COM2 a device that does not exist, COM3 a
// file that is no terminal.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("HOTEL_SERIAL_PORT1", hotel::drivers::test::reader().devicePath().c_str(), 1);
    setenv("HOTEL_SERIAL_PORT2", "/nonexistent/hotel-reader", 1);
    setenv("HOTEL_SERIAL_PORT3", "/dev/null", 1);
    return RUN_ALL_TESTS();
}
