#pragma once

#include "common/message_service.h"

class QWidget;

// The program's message boxes: information with OK, questions with Yes/No.
class WidgetMessages : public MessageService {
public:
    explicit WidgetMessages(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void information(const QString &text) override;
    int question(const QString &text) override;

private:
    QWidget *parent_;
};
