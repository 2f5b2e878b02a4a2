#include "frontdesk/cashdesk/write_off_statistics_form.h"

#include "common/message_service.h"
#include "common/money/cash_ledger.h"
#include "common/text/text_formats.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

RecordQueryDescription TForm47::Description(const QString &iniFolder)
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form47");
    d.caption = QStringLiteral("签单呆账挂账核销统计表");
    d.table = QStringLiteral("dqxjk");
    d.dateColumn = QStringLiteral("日期");
    d.columns = {QStringLiteral("业务单编号"), QStringLiteral("类别"), QStringLiteral("收支现金数"),
                 QStringLiteral("日期"), QStringLiteral("操作员")};
    d.print = RecordQueryPrint(kTitle);
    d.print.marginCm = 1.0;
    d.print.headerIniFolder = iniFolder;
    // The line reads "从 … 至 … 的所有…记录": nothing before "从".
    d.dateLabel = QString();
    d.printCaption = QStringLiteral("    打印报表");
    d.sort = {{QStringLiteral("ID"), true}};
    return d;
}

Filter TForm47::Kinds()
{
    using namespace CashKind;
    return Filter().andIn(QStringLiteral("类别"), {kSignedWriteOff, kBadDebtWriteOff, kOnAccountWriteOff, kSignedChange,
                                                  kBadDebtChange, kOnAccountChange});
}

QString TForm47::HeaderCentre(const QDate &from, const QDate &to)
{
    return QStringLiteral("签 单 呆 账 挂 账 核 销 统 计 表    ") + TextFormats::shortDate(from) + QStringLiteral("----")
        + TextFormats::shortDate(to);
}

TForm47::TForm47(DbSession &session, FrontDeskContext &context, QWidget *parent, const QString &iniFolder)
    : RecordQueryForm(session, *context.messages, *context.clock, Description(iniFolder), parent),
      context_(context)
{
    if (auto *query = findChild<QPushButton *>(QStringLiteral("QueryButton")))
        query->setText(QStringLiteral("    查  询"));
    QHBoxLayout *bar = queryBar();
    bar->insertWidget(bar->indexOf(toPicker()) + 1,
                      new QLabel(QStringLiteral("的所有签单、呆账、挂账核销记录                 "), this));
}

void TForm47::runQuery()
{
    runDateQuery(Kinds());
}

bool TForm47::writeHeader()
{
    const PrintHeaderIni ini(description().print.headerIniFolder);
    QString error;
    if (ini.setHeaderCenter(kTitle, HeaderCentre(fromPicker()->date(), toPicker()->date()), &error))
        return true;
    context_.messages->information(QStringLiteral("打印页眉未写入：%1").arg(error));
    return false;
}

void TForm47::printPreview()
{
    if (writeHeader())
        RecordQueryForm::printPreview();
}
