#pragma once

#include <QWidget>

// The installation guide: a picture beside the steps, read-only.
class GuideWindow : public QWidget {
    Q_OBJECT
public:
    GuideWindow();

    static inline const QString kTitle = QStringLiteral("酒店宾馆管理系统使用指南");
    static QString GuideText();

protected:
    void paintEvent(QPaintEvent *event) override;
};
