/*
 * Feeds one-line configuration texts to readPortConfig and checks the port table afterwards. Every
 * case starts from a fresh table of /dev/ttyS paths, so a line that is ignored shows up as an
 * unchanged /dev/ttyS0 in the first entry.
 */
#include "port_map.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hotel::drivers {
namespace {

TEST(PortConfig, ReadsPathsAndSkipsComments)
{
    struct Case {
        const char* name;
        const char* text;
        const char* com1;
    };
    // A '#' opens a comment at the line start or after a blank or tab, while the one in a#1
    // belongs to the path.
    const Case cases[] = {
        {"plain line", "COM1=/dev/ttyUSB0\n", "/dev/ttyUSB0"},
        {"blanks around", "  COM1 = /dev/ttyUSB0  \n", "/dev/ttyUSB0"},
        {"trailing comment", "COM1=/dev/ttyUSB0  # desk reader\n", "/dev/ttyUSB0"},
        {"trailing comment after a tab", "COM1=/dev/ttyUSB0\t# desk reader\n", "/dev/ttyUSB0"},
        {"'#' inside a path stays", "COM1=/dev/serial/by-id/a#1\n", "/dev/serial/by-id/a#1"},
        {"comment line", "# COM1=/dev/ttyUSB0\n", "/dev/ttyS0"},
        {"relative path ignored", "COM1=ttyUSB0\n", "/dev/ttyS0"},
        {"only a comment after the key", "COM1=  # none yet\n", "/dev/ttyS0"},
        {"COM5 is no port", "COM5=/dev/ttyUSB0\n", "/dev/ttyS0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortTable table = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
        std::istringstream in(c.text);
        readPortConfig(in, table);
        EXPECT_EQ(table[0], c.com1);
        // None of the texts names COM2, so its entry keeps the starting path.
        EXPECT_EQ(table[1], "/dev/ttyS1");
    }
}

}  // namespace
}  // namespace hotel::drivers
