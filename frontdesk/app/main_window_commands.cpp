/*
 * Holds the main menu as one ordered table, where each row ties a menu title to a caption, an
 * action name, a permission number and an optional shortcut key. Two small helpers build the rows,
 * one for commands and one for dividers, and a single accessor hands out the finished list. The
 * table is built on the first call and shared by later callers, who get it read-only.
 */
#include "frontdesk/app/main_window_commands.h"

#include <Qt>

namespace {

// Leaving out the key stores 0, which is no Qt key, so such a row has no shortcut. The check-in
// row, for example, ends up with flag 1 and Qt::Key_F2.
MenuEntry entry(const char *menu, const char *caption, const char *action, int flag, int key = 0)
{
    return {menu, caption, action, flag, key};
}

MenuEntry separator(const char *menu)
{
    // A divider still names its menu, so it keeps its place among that menu's rows. The null
    // caption and action tell it apart from a command, so test for them before using either as
    // text.
    return {menu, nullptr, nullptr, 0, 0};
}

} // namespace

const std::vector<MenuEntry> &MainMenuEntries()
{
    // In Qt menu text an ASCII ampersand marks the next letter as the Alt mnemonic, here Alt+A.
    // The ten titles use ten different letters; a new menu needs an unused one.
    static const char *reception = "前台接待 &A";
    static const char *daily = "日常业务 &R";
    static const char *writeOff = "账务核销 &Z";
    // The full-width ＆ inside the title is ordinary text, while the ASCII one before X sets the
    // mnemonic.
    static const char *cash = "现金＆财务 &X";
    static const char *audit = "调整审核 &T";
    static const char *queries = "查询统计 &F";
    static const char *bills = "票据＆房卡 &P";
    static const char *logs = "操作记录 &L";
    static const char *settings = "系统设置 &S";
    static const char *exit = "退出系统 &Q";
    // Rows of one menu stand together, in order. Flag numbers do not follow that order:
    // actExtraCharges sits in the cash menu with 9, between 15 and 16, so keep a row's number when
    // moving it. Several rows may share a flag, as nine log queries do with 30. Action names and
    // the keys F2 to F12 each occur once; Qt treats a shortcut shared by two enabled actions as
    // ambiguous and triggers neither.
    static const std::vector<MenuEntry> entries = {
        entry(reception, "  入  住    ", "actCheckIn", 1, Qt::Key_F2),
        entry(reception, "  退  房    ", "actCheckOut", 2, Qt::Key_F3),
        entry(reception, "  换  房    ", "actRoomChange", 3, Qt::Key_F4),
        entry(reception, "  加  房    ", "actAddRoom", 4, Qt::Key_F5),
        entry(reception, "  续  费    ", "actTopUp", 5, Qt::Key_F6),
        entry(daily, "预订管理    ", "actReservations", 6, Qt::Key_F7),
        entry(daily, "客人预付费审核", "actPrepaymentCheck", 7),
        entry(daily, "商品消费点单", "actGoodsOrder", 8),
        entry(daily, "前台商品销售", "actGoodsSale", 0),
        entry(daily, "今日抵店预订客人", "actReservationReminder", 0),
        entry(writeOff, "呆账查询核销", "actBadDebtWriteOff", 10),
        entry(writeOff, "挂账查询核销", "actOnAccountWriteOff", 11),
        entry(writeOff, "签单查询核销", "actSignedWriteOff", 12),
        entry(cash, "交接班    ", "actShiftHandover", 14, Qt::Key_F8),
        entry(cash, " 缴 款 ", "actPaymentHandIn", 15),
        entry(cash, "费用追加", "actExtraCharges", 9),
        entry(cash, "前台现金收支记录", "actCashRecords", 16),
        entry(cash, "入住结算报表", "actSettlementReport", 17),
        entry(cash, "签单呆账挂账核销统计报表", "actWriteOffStatistics", 13),
        entry(audit, "营业审核", "actBusinessAudit", 39),
        entry(audit, "营业性数据调整", "actDataAdjustment", 37),
        entry(queries, "费用不足客人", "actShortfallGuests", 18),
        entry(queries, "在住客人列表", "actInHouseList", 19),
        entry(queries, "历史客人资料", "actGuestHistory", 0),
        separator(queries),
        entry(queries, "入住记录查询", "actStayQuery", 20),
        entry(queries, "退房记录查询", "actCheckOutQuery", 21),
        entry(queries, "业务单查询", "actOrderQuery", 22),
        entry(queries, "房间商品消费查询", "actRoomGoodsQuery", 23),
        entry(queries, "前台商品销售查询", "actDeskGoodsQuery", 0),
        entry(queries, "清洁房间记录查询", "actCleaningQuery", 0),
        entry(queries, "商品入库记录查询", "actStockInQuery", 0),
        entry(queries, "日营业统计", "actDailyRevenue", 24),
        entry(queries, "月营业统计", "actMonthlyRevenue", 25),
        entry(queries, "年度营业统计", "actYearlyRevenue", 26),
        entry(bills, "结账单  补打印", "actBillReprint", 27, Qt::Key_F10),
        entry(bills, "入住单  补打印  ", "actCheckInSheetReprint", 28, Qt::Key_F9),
        separator(bills),
        entry(bills, "续住＆补刷卡", "actCardReissue", 0),
        entry(bills, "清空    卡", "actClearCard", 0, Qt::Key_F11),
        entry(bills, "查看    卡", "actViewCard", 0, Qt::Key_F12),
        entry(logs, "登录记录", "actLoginLog", 30),
        entry(logs, "预订历史记录", "actReservationLog", 30),
        entry(logs, "交接班记录", "actHandoverLog", 30),
        entry(logs, "缴款记录", "actHandInLog", 29),
        entry(logs, "换房历史记录", "actRoomChangeLog", 30),
        entry(logs, "客人续费记录", "actTopUpLog", 30),
        entry(logs, "票据补打印记录", "actReprintLog", 30),
        entry(logs, "房间费用追加记录", "actExtraChargeLog", 30),
        entry(logs, "房费改动记录", "actRoomPriceLog", 30),
        entry(logs, "数据调整记录", "actAdjustmentLog", 30),
        entry(logs, "房卡补刷记录", "actCardReissueLog", 0),
        entry(logs, "时间调整记录", "actTimeAdjustmentLog", 0),
        entry(settings, "基础数据设置", "actBasicSettings", 32),
        entry(settings, "房间类型设置", "actRoomTypes", 40),
        entry(settings, "客房设置", "actRooms", 33),
        entry(settings, "客房商品管理", "actRoomGoods", 34),
        entry(settings, "前台商品管理", "actDeskGoods", 0),
        entry(settings, "客房易损物品设置", "actBreakables", 35),
        entry(settings, "签单单位设置", "actSigningUnits", 36),
        entry(settings, "IC门锁接口设置", "actLockSettings", 41),
        entry(settings, "话费计费接口设置", "actPhoneBilling", 0),
        entry(settings, "密码修改", "actPasswordChange", 38),
        entry(exit, "重新登录", "actRelogin", 0),
        entry(exit, "关闭系统", "actCloseSystem", 0),
    };
    // The reference stays valid until static objects are destroyed at program exit.
    return entries;
}
