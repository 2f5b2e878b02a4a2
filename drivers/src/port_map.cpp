/*
 * Maps port numbers to device paths through one table. The table starts with the defaults, then
 * takes the configuration file, then the environment, so a later source wins and an unusable value
 * leaves the earlier path in place. devicePathForPort builds it on the first call, and later
 * changes to either source have no effect on the running process.
 */
#include "port_map.h"

#include <cstdlib>
#include <fstream>

namespace hotel::drivers {
namespace {

constexpr const char* kConfigFile = "/etc/hotel/serial-ports.conf";

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Only absolute paths: a relative one would depend on the caller's directory.
void setIfUsable(std::string& slot, const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        slot = path;
}

// A '#' at the start or after a blank begins a comment; one inside a path
// does not.
std::string withoutComment(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

}  // namespace

void readPortConfig(std::istream& in, PortTable& table)
{
    std::string line;
    while (std::getline(in, line)) {
        // The comment goes first, so that the blank before '#' is trimmed too.
        line = trimmed(withoutComment(line));
        if (line.empty())
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, eq));
        // The size test comes first and makes key[3] valid. "COM3" selects index 2; if a key is
        // repeated, its last usable path stays.
        if (key.size() != 4 || key.compare(0, 3, "COM") != 0 || key[3] < '1' || key[3] > '4')
            continue;
        setIfUsable(table[key[3] - '1'], trimmed(line.substr(eq + 1)));
    }
}

namespace {

PortTable loadTable()
{
    PortTable table;
    for (int i = 0; i < kPortCount; ++i)
        table[i] = "/dev/ttyS" + std::to_string(i);
    // If the file cannot be opened, the first getline fails and the defaults stand.
    std::ifstream config(kConfigFile);
    readPortConfig(config, table);
    for (int i = 0; i < kPortCount; ++i) {
        const std::string name = "HOTEL_SERIAL_PORT" + std::to_string(i + 1);
        if (const char* value = std::getenv(name.c_str()))
            setIfUsable(table[i], trimmed(value));
    }
    return table;
}

}  // namespace

std::string devicePathForPort(int portNumber)
{
    static const PortTable table = loadTable();
    if (portNumber < 1 || portNumber > kPortCount)
        return {};
    return table[portNumber - 1];
}

}  // namespace hotel::drivers
