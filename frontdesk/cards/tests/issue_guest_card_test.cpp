/*
 * Runs IssueGuestCard against a fake encoder library, a settings file in a temporary directory and
 * scripted answers, then compares the messages, the encoder's calls and the returned count. SetUp
 * turns the card flag on, points the fake at a log and clears its other variables, so a test
 * starts with result 0 and the default card number. Tests steer the fake through environment
 * variables, which it reads at each call. It picks its result by the number of lines already in
 * the log, so removing the log starts the list of results over.
 */
#include "frontdesk/cards/issue_guest_card.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/text/gbk.h"
#include "frontdesk/cards/card_encoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three days from 14:20 on 2024-3-1, so cards for these rooms end at noon on 2024-3-4.
GuestCardRoom Room(const QString &number, const QString &parameter = QStringLiteral("P1"))
{
    return {number, QStringLiteral("2024-3-1"), QStringLiteral("14:20:00"), QStringLiteral("天"), 3, parameter};
}

// A workstation with the card flag set, the fake encoder and its log.
class IssueGuestCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        LocalSettingsRow row;
        row.serverName = QStringLiteral("(local)");
        row.databaseName = QStringLiteral("hotel");
        row.hasCardWriter = 1;
        LocalSettings::create(dir_.filePath(QStringLiteral("sj.mdb")), row);
        settings_ = std::make_unique<LocalSettings>(dir_.filePath(QStringLiteral("sj.mdb")));
        // The library is loaded into this process, so its getenv sees what is set here.
        qputenv("FAKE_ENCODER_LOG", QFile::encodeName(dir_.filePath(QStringLiteral("encoder.log"))));
        // The environment outlives a test; values left by an earlier one are dropped.
        qunsetenv("FAKE_ENCODER_RESULTS");
        qunsetenv("FAKE_ENCODER_CARD");
        // One answer is enough, since the question is put once for all rooms.
        messages_.answers = {MessageService::kYes};
    }

    void setCardWriter(int flag)
    {
        LocalSettingsRow row = settings_->read();
        row.hasCardWriter = flag;
        settings_->write(row);
    }

    // What the encoder was given: the data of each call, in order.
    QList<QByteArray> encoderCalls(int mode = 0) const
    {
        QFile log(dir_.filePath(QStringLiteral("encoder.log")));
        // The fake creates the log at its first call, so no file means no calls.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> calls;
        for (const QByteArray &line : log.readAll().split('\n')) {
            // Each line ends in a newline, so the split leaves an empty last piece.
            if (line.isEmpty())
                continue;
            // Every line must carry the expected mode; the mode and the tab are then cut off,
            // leaving the data bytes.
            const QByteArray prefix = QByteArray::number(mode) + '\t';
            EXPECT_TRUE(line.startsWith(prefix)) << line.constData();
            calls.append(line.mid(prefix.size()));
        }
        return calls;
    }

    int issue(const std::vector<GuestCardRoom> &rooms, CardQuestion question = CardQuestion::Ask)
    {
        return IssueGuestCard(*settings_, machine_, messages_, rooms, question);
    }

    QTemporaryDir dir_;
    std::unique_ptr<LocalSettings> settings_;
    // The explicit path keeps the default name, and with it HOTEL_CARD_ENCODER_LIBRARY, out of
    // these tests.
    TRWMachine machine_{QStringLiteral(FAKE_ENCODER_PATH)};
    ScriptedMessages messages_;
};

} // namespace

TEST_F(IssueGuestCardTest, WritesOneCardPerRoomAfterOneQuestion)
{
    // Longer than eight characters, to show that cardNumber keeps only the first eight.
    qputenv("FAKE_ENCODER_CARD", "87654321-and-more");
    EXPECT_EQ(issue({Room("101", "A1"), Room("102", "B2")}), 2);

    EXPECT_EQ(messages_.asked, QStringList{kCardQuestion});
    // Written out in full to pin the wording and line breaks; the second room's message is then
    // compared with InsertCardMessage itself.
    const QString insert101 = QStringLiteral("Tolvane酒店宾馆系统将进行刷制  101    房间客人卡操作   \n\r\n\r"
                                             "客人卡有效时间：2024-3-1  14:20:00 到 2024-3-4  12:00:00\n\r\n\r请 插 卡！");
    EXPECT_EQ(messages_.shown, (QStringList{insert101, kCardIssued,
                                            InsertCardMessage(Room("102"), "2024-3-4", "12:00:00"), kCardIssued}));
    EXPECT_EQ(encoderCalls(), (QList<QByteArray>{"110000000903-01-24-14:2003-04-24-12:00A1000",
                                                 "110000000903-01-24-14:2003-04-24-12:00B2000"}));
    EXPECT_EQ(machine_.cardNumber, QStringLiteral("87654321"));
}

TEST_F(IssueGuestCardTest, HourlyCardShowsTheComputedEndTime)
{
    // 22:30 plus 4 hours passes midnight, so both the date and the time of the end must move.
    GuestCardRoom room{"301", "2024-3-1", "22:30:00", "小时", 4, QStringLiteral("9")};
    EXPECT_EQ(issue({room}), 1);
    ASSERT_FALSE(messages_.shown.isEmpty());
    EXPECT_TRUE(messages_.shown.first().contains(QStringLiteral("客人卡有效时间：2024-3-1  22:30:00 到 2024-3-2  2:30:00")))
        << messages_.shown.first().toStdString();
}

TEST_F(IssueGuestCardTest, EachListedResultShowsItsTextAndWritesNoCard)
{
    struct Case {
        const char *results;
        QString text;
    };
    // Results 1 to 11, 20 to 22 and 255 mean that no card was written. 20, 21 and 22 belong to
    // entries 60, 61 and 62, whose wording is taken from CardErrorText here.
    const Case cases[] = {
        {"1", "无卡"},         {"2", "卡非法"},         {"3", "写卡错误"},         {"4", "读卡错误"},
        {"5", "密码错误"},     {"6", "新卡"},           {"7", "此卡已发行"},       {"8", "卡型错误"},
        {"9", "参数错误"},     {"10", "数据卡中无数据"}, {"11", "数据卡中数据有错"}, {"20", CardErrorText(60)},
        {"21", CardErrorText(61)}, {"22", CardErrorText(62)}, {"255", "串口通讯错误"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.results);
        // Without this the log would grow from case to case and the single call expected below
        // would not hold.
        QFile::remove(dir_.filePath(QStringLiteral("encoder.log")));
        qputenv("FAKE_ENCODER_RESULTS", c.results);
        messages_ = ScriptedMessages{};
        messages_.answers = {MessageService::kYes};
        // A marker: a failed card must leave the last written number alone.
        machine_.cardNumber = QStringLiteral("previous");

        EXPECT_EQ(issue({Room("101")}), 0);
        // The insert-card message in the program's box, the failure in the plain one.
        EXPECT_EQ(messages_.shown.size(), 1);
        // CardErrorText gives an empty string for an entry without a message, and an empty
        // expectation would prove nothing.
        EXPECT_FALSE(c.text.isEmpty());
        EXPECT_EQ(messages_.plain, QStringList{c.text});
        EXPECT_EQ(encoderCalls().size(), 1);
        EXPECT_EQ(machine_.cardNumber, QStringLiteral("previous"));
    }
}

TEST_F(IssueGuestCardTest, UnlistedResultsMeanTheCardWasWritten)
{
    // Values around the listed ones: 12 and 19 lie in the gap between 11 and 20, 23 follows 22,
    // and -1 is below 0. Each room takes one of them in turn.
    qputenv("FAKE_ENCODER_RESULTS", "12,19,23,-1");
    EXPECT_EQ(issue({Room("101"), Room("102"), Room("103"), Room("104")}), 4);
    EXPECT_EQ(messages_.shown.count(kCardIssued), 4);
}

TEST_F(IssueGuestCardTest, AFailedCardGoesOnWithTheNextRoom)
{
    // The first call answers 7 and fails, the second answers 0.
    qputenv("FAKE_ENCODER_RESULTS", "7,0");
    EXPECT_EQ(issue({Room("101"), Room("102")}), 1);
    EXPECT_EQ(messages_.plain, QStringList{QStringLiteral("此卡已发行")});
    // The insert-card message for each room and one success; the failure of 101 went to the plain
    // box.
    ASSERT_EQ(messages_.shown.size(), 3);
    EXPECT_TRUE(messages_.shown[1].contains(QStringLiteral("刷制  102 ")));
    EXPECT_EQ(messages_.shown[2], kCardIssued);
}

TEST_F(IssueGuestCardTest, NothingHappensWithoutTheCardWriter)
{
    setCardWriter(0);
    EXPECT_EQ(issue({Room("101")}), 0);
    // The flag is checked before the question, so not even that is asked.
    EXPECT_TRUE(messages_.asked.isEmpty());
    EXPECT_TRUE(messages_.shown.isEmpty());
    EXPECT_TRUE(encoderCalls().isEmpty());
}

TEST_F(IssueGuestCardTest, DecliningTheQuestionPointsToTheReissue)
{
    messages_.answers = {MessageService::kNo};
    EXPECT_EQ(issue({Room("101")}), 0);
    EXPECT_EQ(messages_.shown, QStringList{kNoCardChosen});
    EXPECT_TRUE(encoderCalls().isEmpty());
}

TEST_F(IssueGuestCardTest, ReissueAsksNoQuestion)
{
    messages_.answers.clear();   // an unexpected question would be answered No
    EXPECT_EQ(issue({Room("101")}, CardQuestion::DoNotAsk), 1);
    EXPECT_TRUE(messages_.asked.isEmpty());
    EXPECT_EQ(encoderCalls().size(), 1);
}

TEST_F(IssueGuestCardTest, RoomMissingFromTheRoomTableIsSkipped)
{
    GuestCardRoom gone = Room("999");
    // Stands for what RoomCardParameter returns when kfztk lacks the room.
    gone.cardParameter.reset();
    EXPECT_EQ(issue({gone, Room("101")}), 1);
    EXPECT_EQ(encoderCalls().size(), 1);
    // The skip comes before the insert-card message, so the room is not mentioned at all.
    EXPECT_FALSE(messages_.shown.join('|').contains(QStringLiteral("999")));
}

TEST_F(IssueGuestCardTest, CardTextReachesTheEncoderInGbk)
{
    GuestCardRoom chinese = Room("101", QStringLiteral("甲区"));
    // An emoji has no GBK code, so this text cannot be passed to the encoder.
    GuestCardRoom outsideGbk = Room("102", QStringLiteral("😀"));
    // The room that fails goes first, so the card for the second proves that the run went on.
    EXPECT_EQ(issue({outsideGbk, chinese}), 1);
    const QList<QByteArray> calls = encoderCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], *ToGbk(QStringLiteral("110000000903-01-24-14:2003-04-24-12:00甲区000")));
    // The card the encoder could not take is reported; the next one is written.
    ASSERT_EQ(messages_.plain.size(), 1);
    EXPECT_TRUE(messages_.plain[0].contains(QStringLiteral("无法写入"))) << messages_.plain[0].toStdString();
    // Both rooms got the insert-card message, since the text is refused only in Issue; the third
    // message is the success of 101.
    EXPECT_EQ(messages_.shown.size(), 3);
}

TEST_F(IssueGuestCardTest, MissingEncoderIsReportedOnceAndWritesNothing)
{
    struct Case {
        const char *label;
        QString library;
        QString mentions;
    };
    // Two ways to fail: the library cannot be loaded at all, or it loads and the function is not
    // found in it.
    const Case cases[] = {
        {"no such library", dir_.filePath(QStringLiteral("no-such-encoder")), QStringLiteral("无法加载")},
        {"library without IssueCard", QStringLiteral(ENCODER_WITHOUT_ISSUE_CARD_PATH), QStringLiteral("IssueCard")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        messages_ = ScriptedMessages{};
        messages_.answers = {MessageService::kYes};
        TRWMachine machine(c.library);
        EXPECT_EQ(IssueGuestCard(*settings_, machine, messages_, {Room("101"), Room("102")}), 0);
        // Two rooms, one message: the load is tried before the loop.
        ASSERT_EQ(messages_.shown.size(), 1);
        EXPECT_TRUE(messages_.shown[0].contains(c.mentions)) << messages_.shown[0].toStdString();
        EXPECT_TRUE(messages_.shown[0].contains(QStringLiteral("客人卡未制作")));
        EXPECT_TRUE(messages_.plain.isEmpty());
        // Issue loads the library itself, so a caller that did not check load() gets the failure
        // as an exception.
        EXPECT_THROW(machine.Issue(0), Eic);
    }
    EXPECT_TRUE(encoderCalls().isEmpty());
}

TEST(CardEncoder, LibraryNameDefaultsToTheVendorLibrary)
{
    // The environment the tests run in may already set the variable.
    qunsetenv("HOTEL_CARD_ENCODER_LIBRARY");
    EXPECT_EQ(EncoderLibraryName(), QStringLiteral("ic2000"));
    qputenv("HOTEL_CARD_ENCODER_LIBRARY", "/opt/locks/libother.so");
    EXPECT_EQ(EncoderLibraryName(), QStringLiteral("/opt/locks/libother.so"));
    // Left set, it would redirect each machine made later in this process with the default name.
    qunsetenv("HOTEL_CARD_ENCODER_LIBRARY");
}
