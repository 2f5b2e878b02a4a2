/*
 * Lists the in-house orders in a record query window whose figures are recomputed before the rows
 * are shown. The description gives the base form its table, columns and print texts, and the show
 * event puts the recompute ahead of the base class's own work.
 */
#include "frontdesk/queries/in_house_list_form.h"

#include "common/message_service.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/queries/in_house_list.h"

#include <QShowEvent>

RecordQueryDescription TForm32::Description()
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form32");
    d.caption = QStringLiteral("在住客人列表");
    d.table = QStringLiteral("zzkrk");
    d.columns = {QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("证件类型"),
                 QStringLiteral("证件号码"), QStringLiteral("国籍"), QStringLiteral("地址"),
                 QStringLiteral("付款方式"), QStringLiteral("签单单位"), QStringLiteral("开户银行"),
                 QStringLiteral("信用卡号"), QStringLiteral("支票账号"), QStringLiteral("开房日期"),
                 QStringLiteral("开房时间"), QStringLiteral("预收款"), QStringLiteral("当前房费"),
                 QStringLiteral("剩余款"), QStringLiteral("费用不足")};
    d.print = RecordQueryPrint(QStringLiteral("在住客人查询"));
    d.printCaption = QStringLiteral("    打印列表");
    return d;
}

TForm32::TForm32(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : RecordQueryForm(session, *context.messages, *context.clock, Description(), parent),
      session_(session),
      context_(context)
{
}

void TForm32::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // starts no recompute.
    if (!event->spontaneous())
        ShowingErrors(*context_.messages,
                      [&] { RecomputeInHouseList(session_, BusinessNow(*context_.captions, *context_.clock)); });
    // After the recompute, so that whatever the base form reads at show already holds the new
    // figures.
    RecordQueryForm::showEvent(event);
}
