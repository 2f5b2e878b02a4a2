/*
 * Writes guest cards through an encoder library loaded at run time and turns its numeric results
 * into exceptions with a readable text. Issue loads the library on demand, converts the card data
 * to GBK, calls the encoder and keeps the card number it returns. Callers set cardData before
 * Issue and read cardNumber after it returns.
 */
#include "frontdesk/cards/card_encoder.h"

#include "common/text/gbk.h"

#include <QtGlobal>
#include <array>

namespace {

constexpr int kBufferSize = 64 * 1024;
constexpr int kCardNumberLength = 8;

} // namespace

Eic::Eic(int entry, const QString &message) : std::runtime_error(message.toStdString()), entry_(entry) {}

QString CardErrorText(int entry)
{
    static const std::array<const char *, 15> texts = {
        "无卡", "卡非法", "写卡错误", "读卡错误", "密码错误", "新卡", "此卡已发行", "卡型错误", "参数错误",
        "数据卡中无数据", "数据卡中数据有错", "发卡器故障，客人卡未发行(20)", "发卡器故障，客人卡未发行(21)",
        "发卡器故障，客人卡未发行(22)", "串口通讯错误"};
    // Entries 49 to 63 map to indexes 0 to 14; the check keeps the index inside the array.
    if (entry < 49 || entry > 63)
        return {};
    return QString::fromUtf8(texts[entry - 49]);
}

std::optional<int> CardErrorEntry(int result)
{
    // Results 1 to 11 become 49 to 59, 20 to 22 become 60 to 62, and 255 becomes 63, so the
    // entries have no gaps.
    if (result >= 1 && result <= 11)
        return 48 + result;
    if (result >= 20 && result <= 22)
        return 40 + result;
    if (result == 255)
        return 63;
    return std::nullopt;
}

QString EncoderLibraryName()
{
    const QString configured = qEnvironmentVariable("HOTEL_CARD_ENCODER_LIBRARY");
    return configured.isEmpty() ? QStringLiteral("ic2000") : configured;
}

TRWMachine::TRWMachine(const QString &libraryName) : library_(libraryName), buffer_(kBufferSize, '\0') {}

QString TRWMachine::load()
{
    // An empty string means ready; after a failure the pointer stays null, so the next Issue tries
    // again.
    if (issueCard_)
        return {};
    if (!library_.isLoaded() && !library_.load())
        return QStringLiteral("无法加载发卡器接口库 %1，客人卡未制作。\n%2")
            .arg(library_.fileName(), library_.errorString());
    issueCard_ = reinterpret_cast<IssueCardFunction>(library_.resolve("IssueCard"));
    if (!issueCard_)
        return QStringLiteral("发卡器接口库 %1 中没有 IssueCard 函数，客人卡未制作。").arg(library_.fileName());
    return {};
}

void TRWMachine::Issue(int mode)
{
    if (const QString problem = load(); !problem.isEmpty())
        throw Eic(0, problem);
    // The encoder reads the system code page; a character it lacks is never guessed.
    const std::optional<QByteArray> data = ToGbk(cardData);
    if (!data)
        throw Eic(0, QStringLiteral("客人卡数据中有发卡器无法写入的字符: %1").arg(cardData));
    // Cleared so a shorter number cannot keep the tail of an earlier one.
    buffer_.fill('\0');
    const int result = issueCard_(mode, data->constData(), buffer_.data());
    if (const std::optional<int> entry = CardErrorEntry(result))
        throw Eic(*entry, CardErrorText(*entry));
    const QByteArray number = buffer_.left(kCardNumberLength);
    cardNumber = QString::fromLatin1(number.left(number.indexOf('\0') < 0 ? kCardNumberLength : number.indexOf('\0')));
}
