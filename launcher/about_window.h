#pragma once

#include <QWidget>

// The about window: one picture; a click or Escape closes it.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    AboutWindow();

    static inline const QString kTitle = QStringLiteral("关于...");

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
