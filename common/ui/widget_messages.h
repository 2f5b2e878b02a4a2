#pragma once

#include "common/message_service.h"

class QWidget;

// The program's message boxes: information with OK, questions with Yes/No.
// Notices go to the status bar of the main window the messages belong to.
class WidgetMessages : public MessageService {
public:
    explicit WidgetMessages(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void information(const QString &text) override;
    int question(const QString &text) override;
    int questionOrClose(const QString &text) override;
    void notice(const QString &text) override;
    // Without the information picture.
    void plainInformation(const QString &text) override;

private:
    int ask(const QString &text, bool closeApart);

    QWidget *parent_;
};
