#pragma once

#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

class AboutWindow;
class GuideWindow;
class MessageService;
class ProgramStarter;

inline const QString kLauncherTitle = QStringLiteral("Tolvane酒店宾馆管理系统 2006");
inline const QString kLauncherAlreadyRunning = QStringLiteral("酒店宾馆管理系统已经在运行,不能同时启动两次!");
inline const QString kSetupQuestion =
    QStringLiteral("点选 〖YES〗 启动服务端数据库设置维护工具，点选 〖NO〗 启动clientsetup！             ");

// A large picture button of the launcher: a drawn emblem over its caption.
class LauncherTile : public QPushButton {
    Q_OBJECT
public:
    LauncherTile(const QString &caption, QChar emblem, QColor colour, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QChar emblem_;
    QColor colour_;
};

// The start window of the suite: a borderless picture with buttons that start
// the other programs, dragged by its background.
class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    LauncherWindow(const ProgramStarter &starter, MessageService &messages);
    ~LauncherWindow() override;

    GuideWindow *guideWindow() const { return guide_.get(); }
    AboutWindow *aboutWindow() const { return about_.get(); }
    // A second start asked for this one.
    void bringToFront();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPushButton *addTile(const char *name, const QString &caption, QChar emblem, QColor colour, QPoint at);
    void askSetup();

    const ProgramStarter &starter_;
    MessageService &messages_;
    std::unique_ptr<GuideWindow> guide_;
    std::unique_ptr<AboutWindow> about_;
    // Where the background was grabbed, while the window follows the mouse
    // by itself (no window manager to move it).
    std::optional<QPoint> grabbedAt_;
};
