#pragma once

#include "frontdesk/queries/reprints.h"

#include <QStringList>
#include <QWidget>

class DbSession;
class QComboBox;
class QSpinBox;
struct FrontDeskContext;

// What differs between the two reprint forms.
struct ReprintFormKind {
    ReprintDocument document;
    QString objectName;
    QString caption;
    QString numberLabel;
    QStringList reasons;   // the first is chosen at show
    static const ReprintFormKind &of(ReprintDocument document);
};

// Prints a stored bill or check-in sheet again and logs the reprint; stays
// open for the next one.
class ReprintForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstNumber = 30000;

    ReprintForm(ReprintDocument document, DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);

    const ReprintFormKind &kind() const { return kind_; }
    QSpinBox *numberBox() const { return number_; }
    QComboBox *reasonList() const { return reason_; }
    // Where printed pages go without a printer (tests).
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // "    确  定  &Y".
    void reprint();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const ReprintFormKind &kind_;
    DbSession &session_;
    FrontDeskContext &context_;
    QSpinBox *number_;
    QComboBox *reason_;
    QString pdfFolder_;
};

// "结账单补打印".
class TForm33 : public ReprintForm {
    Q_OBJECT
public:
    TForm33(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr)
        : ReprintForm(ReprintDocument::Bill, session, context, parent) {}
};

// "入住单补打印".
class TForm34 : public ReprintForm {
    Q_OBJECT
public:
    TForm34(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr)
        : ReprintForm(ReprintDocument::CheckInSheet, session, context, parent) {}
};
