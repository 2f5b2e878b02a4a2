#pragma once

#include "common/ui/record_query_form.h"

#include <QString>
#include <vector>

class DbSession;
struct FrontDeskContext;

// A record query of the front desk that the shell runs as it is: the menu
// action that opens it and what it lists. The logs differ only in these
// values, so they are rows of one table rather than form classes.
struct LogQuery {
    QString action;                       // the main window's QAction name
    RecordQueryDescription description;
};

// Every such query, by form number.
const std::vector<LogQuery> &FrontDeskLogQueries();

// The query the menu action opens; nullptr for another action.
const LogQuery *FindLogQuery(const QString &action);

// A new window for the query, without a parent: shown through OpenChildForm.
RecordQueryForm *NewLogQueryForm(const LogQuery &query, DbSession &session, FrontDeskContext &context);
