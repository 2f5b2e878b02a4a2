/*
 * Works the desk sale form like a person at the counter: choose goods, change price and quantity,
 * confirm, and answer the question through scripted messages. The fixture stocks the desk
 * catalogue and puts 100 into the till before it opens the form, so each test starts with the form
 * shown and the widgets at hand. What a sale did is read from the sales table, the stock and the
 * cash ledger, the balance through a second session. The widget pointers belong to the current
 * form and are set by open().
 */
#include "frontdesk/charges/desk_sale_form.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/charges/desk_sale.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace DeskSaleMessages;

namespace {

Amount yuan(const char *text) { return *Amount::parse(QString::fromLatin1(text)); }

// The last balance of the ledger as another desk reads it: only what is
// committed.
Amount committedBalance(TestDatabase &db)
{
    auto other = db.openSession();
    Table t(*other, "dqxjk");
    t.setSort({{"ID", true}});
    t.open();
    return t.last() ? t.amount("当前现金") : Amount();
}

int stockOf(DbSession &s, const QString &name)
{
    for (const GoodsItem &item : ListGoods(s, GoodsCatalogue::Desk))
        if (item.name == name)
            return item.stock;
    return 0;
}

class DeskSaleFormTest : public ::testing::Test, protected FormDriver {
protected:
    // The driver gets a function instead of a pointer, because bases are built before members and
    // the form does not exist until open() runs.
    DeskSaleFormTest() : FormDriver([this] { return form.get(); })
    {
        // The captions say 9:05:07 and the clock 9:06:30, so the check of 销售时间 tells which of the
        // two a sale takes.
        captions.setDate("2026-3-5");
        captions.setTime("9:05:07");
        captions.setOperatorCaption("前台操作员甲");
        for (const auto &[name, price] : {std::pair{"矿泉水", "2.5"}, {"香烟", "15"}, {"口香糖", "3"}})
            EXPECT_EQ(AddGoods(db.session(), GoodsCatalogue::Desk, name, yuan(price), "前台"), std::nullopt);
        // The first item listed is 矿泉水, the first one added; only it is stocked here, with 10
        // pieces, which the tests count down from.
        const GoodsItem water = ListGoods(db.session(), GoodsCatalogue::Desk).front();
        EXPECT_EQ(StockIn(db.session(), GoodsCatalogue::Desk, water.id, 10, {"2026-3-5", "8:00:00", "甲"}),
                  std::nullopt);
        PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kCashAdjustment, yuan("100"), 0,
                      {"2026-3-5", "8:00:00", "甲"});
        open();
    }

    // A separate void function, because ASSERT_TRUE leaves its function by a return and so cannot
    // stand in the constructor.
    void open()
    {
        form = std::make_unique<TForm71>(db.session(), messages, clock, captions);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        goodsBox = child<QComboBox>("GoodsBox");
        price = child<QDoubleSpinBox>("PriceBox");
        quantity = child<QSpinBox>("QuantitySpin");
        note = child<QLineEdit>("NoteEdit");
        total = child<QLabel>("TotalLabel");
    }
    int count(const char *table)
    {
        return db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

    TestDatabase db;
    ScriptedMessages messages;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 6, 30))};
    StatusCaptions captions;
    std::unique_ptr<TForm71> form;
    QComboBox *goodsBox = nullptr;
    QDoubleSpinBox *price = nullptr;
    QSpinBox *quantity = nullptr;
    QLineEdit *note = nullptr;
    QLabel *total = nullptr;
};

} // namespace

TEST_F(DeskSaleFormTest, ShowingListsTheDeskGoodsWithNothingChosenAndResetsTheEntries)
{
    EXPECT_EQ(form->windowTitle(), "前台商品销售登记");
    goodsBox->setCurrentIndex(1);
    quantity->setValue(4);
    note->setText("旧说明");
    form->close();
    // Added while the form was closed: the next showing lists it.
    ASSERT_EQ(AddGoods(db.session(), GoodsCatalogue::Desk, "火柴", yuan("0.5"), "前台"), std::nullopt);
    // The same form is shown again, so the pointers taken by open() remain valid and the reset is
    // the form's own doing.
    form->show();

    QStringList listed;
    for (int i = 0; i < goodsBox->count(); ++i)
        listed << goodsBox->itemText(i);
    EXPECT_EQ(listed, QStringList({"矿泉水", "香烟", "口香糖", "火柴"}));
    EXPECT_EQ(goodsBox->currentIndex(), -1);
    EXPECT_EQ(price->value(), 0);
    EXPECT_EQ(quantity->value(), 0);
    EXPECT_EQ(note->text(), " ");
    EXPECT_EQ(total->text(), "0");
}

// Steps one after another, as a person works the form.
TEST_F(DeskSaleFormTest, TotalFollowsTheItemThePriceAndTheQuantity)
{
    struct Step {
        const char *label;
        std::function<void()> act;
        double price;
        const char *total;
    };
    // Each step builds on the one before. The quantity gives 3 × 2.5 = 7.5, the typed price 3 ×
    // 2.2 = 6.6, and the other item 3 × 15 = 45, replacing the typed price but keeping the
    // quantity. With -2 the total is -30, then -2 × 0.35 = -0.7, so it follows negative counts
    // too.
    const Step steps[] = {
        {"item chosen", [&] { goodsBox->setCurrentIndex(0); }, 2.5, "0"},
        {"quantity", [&] { quantity->setValue(3); }, 2.5, "7.5"},
        {"price typed over", [&] { price->setValue(2.2); }, 2.2, "6.6"},
        {"other item takes its price", [&] { goodsBox->setCurrentIndex(1); }, 15, "45"},
        {"negative quantity", [&] { quantity->setValue(-2); }, 15, "-30"},
        {"price with cents", [&] { price->setValue(0.35); }, 0.35, "-0.7"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.label);
        s.act();
        EXPECT_DOUBLE_EQ(price->value(), s.price);
        EXPECT_EQ(total->text(), s.total);
    }
}

TEST_F(DeskSaleFormTest, ConfirmChecksAsksAndSellsKeepingTheEntries)
{
    struct Case {
        const char *label;
        int item;            // -1: none chosen
        double price;
        int quantity;
        int answer;
        QStringList asked;
        QStringList shown;
        bool sold;
    };
    const QString question = "确定销售商品: 矿泉水    数量: 3  ?    ";
    // The sale comes last, because the cases share one database and the earlier ones expect a
    // stock of 10. Quantity 0 without an item reports the quantity, so that check comes before the
    // one for the goods.
    const Case cases[] = {
        {"no item", -1, 2.5, 3, MessageService::kYes, {}, {kNoGoods}, false},
        {"quantity 0", 0, 2.5, 0, MessageService::kYes, {}, {kQuantity}, false},
        {"quantity 0 and no item", -1, 2.5, 0, MessageService::kYes, {}, {kQuantity}, false},
        {"answered No", 0, 2.5, 3, MessageService::kNo, {question}, {}, false},
        // Refused before the question: a price that pays the till out, a
        // count beyond the largest.
        {"price -50", 0, -50, 2, MessageService::kYes, {}, {"销售单价不能为负数!"}, false},
        {"quantity beyond", 0, 2.5, 10000, MessageService::kYes, {}, {"商品数量不能大于9999!"}, false},
        {"sold at the typed price", 0, 2.2, 3, MessageService::kYes, {question}, {kSold}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        messages.asked.clear();
        messages.shown.clear();
        messages.answers = {c.answer};
        const Amount balanceBefore = committedBalance(db);
        const int salesBefore = count("qtxsk"), ledgerBefore = count("dqxjk");
        // The item is set before the price, because choosing an item overwrites the price with its
        // own.
        goodsBox->setCurrentIndex(c.item);
        price->setValue(c.price);
        quantity->setValue(c.quantity);
        note->setText("团队");

        click("ConfirmButton");

        EXPECT_EQ(messages.asked, c.asked);
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_EQ(count("qtxsk"), salesBefore + (c.sold ? 1 : 0));
        EXPECT_EQ(count("dqxjk"), ledgerBefore + (c.sold ? 1 : 0));
        // Another desk sees the sale's cash once it is committed.
        EXPECT_EQ(committedBalance(db), c.sold ? yuan("106.6") : balanceBefore);
        // Three pieces at the typed 2.2 add 6.6 to the 100 in the till, and the stock of 10 falls
        // to 7.
        EXPECT_EQ(stockOf(db.session(), "矿泉水"), c.sold ? 7 : 10);
        // Ready for the next sale with the same entries.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(goodsBox->currentIndex(), c.item);
        EXPECT_DOUBLE_EQ(price->value(), c.price);
        EXPECT_EQ(quantity->value(), c.quantity);
        EXPECT_EQ(note->text(), "团队");
    }
    // Only the last case sold anything, so the first row is that sale, with the typed 2.2 instead
    // of the listed 2.5.
    Table sale(db.session(), "qtxsk");
    sale.open();
    ASSERT_TRUE(sale.first());
    EXPECT_EQ(sale.text("商品名称"), "矿泉水");
    EXPECT_EQ(sale.amount("销售价格"), yuan("2.2"));
    EXPECT_EQ(sale.amount("金额"), yuan("6.6"));
    EXPECT_EQ(sale.dateTime("销售时间"), clock.now());
    EXPECT_EQ(sale.text("备注"), "团队");
}

TEST_F(DeskSaleFormTest, FailedSaleShowsTheErrorAndWritesNothing)
{
    // The cash posting is made to fail; the missing sale row and the full stock then show that the
    // whole sale was undone.
    FailEvery(db, "dqxjk", "INSERT");
    messages.answers = {MessageService::kYes};
    goodsBox->setCurrentIndex(0);
    quantity->setValue(3);
    click("ConfirmButton");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains("forced failure")) << messages.shown[0].toStdString();
    EXPECT_EQ(count("qtxsk"), 0);
    EXPECT_EQ(stockOf(db.session(), "矿泉水"), 10);
}

// The server may have sold when the connection went at the sale's commit:
// the form starts a sale afresh, so one more click cannot sell the same
// goods again, and the goods are read as the server holds them.
TEST_F(DeskSaleFormTest, AConnectionLostAtCommitStartsTheSaleAfresh)
{
    if (!LoseConnectionAtCommit(db, "qtxsk"))
        GTEST_SKIP() << "a server connection only";
    messages.answers = {MessageService::kYes};
    goodsBox->setCurrentIndex(0);
    quantity->setValue(3);
    note->setText("团队");
    click("ConfirmButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(goodsBox->currentIndex(), -1);
    EXPECT_EQ(quantity->value(), 0);
    EXPECT_EQ(price->value(), 0);
    EXPECT_EQ(note->text(), " ");
    // All three goods are listed again, so the form could read the database once more after the
    // loss.
    EXPECT_EQ(goodsBox->count(), 3);
    EXPECT_EQ(count("qtxsk"), 0) << "the server rolled it back";

    // One more click is refused before anything is asked.
    messages.asked.clear();
    messages.shown.clear();
    messages.answers = {MessageService::kYes};
    // The quantity left at 0 makes this click stop at the quantity check, which is what keeps a
    // repeated click from selling twice.
    click("ConfirmButton");
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(messages.shown, QStringList{kQuantity});
}

TEST_F(DeskSaleFormTest, AnItemChosenTakesItsPriceAsItStandsNow)
{
    // The price list changes while the form stays open between sales.
    db.session().exec("UPDATE qtspk SET \"价格\" = 3.5 WHERE \"商品名称\" = '矿泉水'");
    // The form opened while the price was 2.5; 3.5 shows that the price is read again at the
    // moment of choosing.
    goodsBox->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(price->value(), 3.5);
}
