#pragma once

#include <QWidget>

class QProgressBar;
class QTimer;

// The start-up cover (Form3): a picture with a thin progress bar that fills
// while the program starts.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QProgressBar *bar_;
    QTimer *timer_;
};
