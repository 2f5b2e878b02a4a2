#pragma once

#include <QWidget>

// The about window: one picture.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    AboutWindow();

    static inline const QString kTitle = QStringLiteral("关于...");

protected:
    void paintEvent(QPaintEvent *event) override;
};
