#include "common/text/gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

// One conversion from UTF-8; closed with the object.
class Converter {
public:
    explicit Converter(const char *to) : cd_(iconv_open(to, "UTF-8"))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert UTF-8 to ") + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts from `in` on, appending to `out`, until the input ends (true)
    // or a character has no code (false, `in` left at that character).
    bool convert(char *&in, size_t &left, QByteArray &out)
    {
        char buffer[256];
        while (left > 0) {
            char *to = buffer;
            size_t room = sizeof buffer;
            const size_t done = iconv(cd_, &in, &left, &to, &room);
            out.append(buffer, int(to - buffer));
            if (done != size_t(-1))
                continue;
            if (errno == E2BIG)
                continue;
            if (errno == EILSEQ)
                return false;
            // EINVAL: a cut sequence, which valid UTF-8 from QString never has.
            throw std::runtime_error("iconv: incomplete UTF-8 input");
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Bytes of the UTF-8 sequence that starts with `lead`.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return 2;
}

} // namespace

int GbkByteLength(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    char *in = utf8.data();
    size_t left = size_t(utf8.size());
    Converter gbk("GBK");
    int length = 0;
    QByteArray out;
    while (!gbk.convert(in, left, out)) {
        // A character outside GBK: its GB18030 bytes instead.
        const size_t skip = std::min(sequenceLength(static_cast<unsigned char>(*in)), left);
        char *from = in;
        size_t one = skip;
        QByteArray wide;
        if (!Converter("GB18030").convert(from, one, wide))
            throw std::runtime_error("iconv: a character GB18030 cannot encode");
        length += int(wide.size());
        in += skip;
        left -= skip;
    }
    return length + int(out.size());
}

std::optional<QByteArray> ToGbk(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    char *in = utf8.data();
    size_t left = size_t(utf8.size());
    QByteArray out;
    if (!Converter("GBK").convert(in, left, out))
        return std::nullopt;
    return out;
}
