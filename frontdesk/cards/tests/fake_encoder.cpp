// A card encoder for tests: appends each call to the file named by
// FAKE_ENCODER_LOG (one line: mode, a tab, the data bytes as given) and
// answers the n-th call (n = lines already in the file) with the n-th
// number of FAKE_ENCODER_RESULTS ("7,0"; the last one repeats; default 0).
// On success the card number FAKE_ENCODER_CARD (default "00001234") goes
// into the buffer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int callsSoFar(const char *log)
{
    FILE *file = std::fopen(log, "rb");
    if (!file)
        return 0;
    int lines = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        lines += c == '\n';
    std::fclose(file);
    return lines;
}

int resultFor(int call)
{
    const char *results = std::getenv("FAKE_ENCODER_RESULTS");
    std::vector<int> values;
    for (const char *p = results; p && *p;) {
        char *end = nullptr;
        values.push_back(int(std::strtol(p, &end, 10)));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p)
            break;
    }
    if (values.empty())
        return 0;
    return values[std::size_t(call) < values.size() ? std::size_t(call) : values.size() - 1];
}

} // namespace

extern "C" __attribute__((visibility("default"))) int IssueCard(int mode, const char *data, char *buffer)
{
    const char *log = std::getenv("FAKE_ENCODER_LOG");
    int call = 0;
    if (log) {
        call = callsSoFar(log);
        if (FILE *file = std::fopen(log, "ab")) {
            std::fprintf(file, "%d\t%s\n", mode, data);
            std::fclose(file);
        }
    }
    const int result = resultFor(call);
    const char *card = std::getenv("FAKE_ENCODER_CARD");
    const std::string number = card ? card : "00001234";
    std::memcpy(buffer, number.c_str(), number.size() + 1);
    return result;
}
