#pragma once

#include "common/ui/record_query_form.h"

#include <QString>
#include <vector>

class DbSession;
struct FrontDeskContext;

// A record query of the front desk that the shell runs as it is: the menu
// action that opens it and what it lists. The logs differ only in these
// values, so they are rows of one table rather than form classes.
struct MenuQuery {
    QString action;                       // the main window's QAction name
    RecordQueryDescription description;
};

// The fields every log and other menu query sets: the form's object name
// from its number, caption, table, date column, grid columns, and the
// shared print settings under `printTitle` (the caption when empty).
RecordQueryDescription LogDescription(int form, const QString &caption, const QString &table,
                                      const QString &dateColumn, const QStringList &columns,
                                      const QString &printTitle = {});

// Every such query, by form number.
const std::vector<MenuQuery> &FrontDeskLogQueries();

// The query of `queries` the menu action opens; nullptr for another action.
const MenuQuery *FindMenuQuery(const std::vector<MenuQuery> &queries, const QString &action);


// A new window for the query, without a parent: shown through OpenChildForm.
RecordQueryForm *NewMenuQueryForm(const MenuQuery &query, DbSession &session, FrontDeskContext &context);
