#pragma once

#include <QWidget>

class QProgressBar;
class QTimer;

// What the cover of one program shows.
struct StartupCoverTexts {
    QString formName;
    QString programName;
    QString subtitle;
};

// The start-up cover: a picture with a thin progress bar that fills while
// the program starts.
class StartupCover : public QWidget {
    Q_OBJECT
public:
    explicit StartupCover(StartupCoverTexts texts, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StartupCoverTexts texts_;
    QProgressBar *bar_;
    QTimer *timer_;
};
