#pragma once

#include "common/ui/record_query_form.h"

struct FrontDeskContext;

// The in-house orders with their charge so far: every show brings the
// orders up to the business date and time captions first, then lists them.
class TForm32 : public RecordQueryForm {
    Q_OBJECT
public:
    static RecordQueryDescription Description();

    TForm32(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);

protected:
    // A recompute that fails says why and leaves every order as it was; the
    // list still shows them.
    void showEvent(QShowEvent *event) override;

private:
    DbSession &session_;
    FrontDeskContext &context_;
};
