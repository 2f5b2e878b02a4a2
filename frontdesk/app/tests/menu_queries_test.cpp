#include "frontdesk/app/main_window_commands.h"

#include "frontdesk/queries/log_queries.h"
#include "frontdesk/queries/sales_queries.h"
#include "frontdesk/queries/stay_queries.h"

#include <QSet>
#include <gtest/gtest.h>

// Every record query the desk offers is opened by an entry of the main menu.
TEST(MainMenu, EveryRecordQueryHasItsEntry)
{
    QSet<QString> menuActions;
    for (const MenuEntry &entry : MainMenuEntries()) {
        if (entry.action)
            menuActions.insert(QString::fromLatin1(entry.action));
    }
    for (const auto *queries : {&FrontDeskLogQueries(), &FrontDeskStayQueries(), &FrontDeskSalesQueries()}) {
        for (const MenuQuery &query : *queries) {
            SCOPED_TRACE(query.action.toStdString());
            EXPECT_TRUE(menuActions.contains(query.action));
        }
    }
}
