#pragma once

#include <QStringList>
#include <QWidget>

class LocalSettings;
class MessageService;
class QCheckBox;
class QListWidget;
class QPushButton;

// "IC门锁设置": switches card writing on or off for this workstation
// (是否有刷卡机 of the local settings row, written at each click). The lock
// makers are listed for reference only.
class TForm62 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("IC门锁设置");
    static inline const QString kCardWriterCaption =
        QStringLiteral("本机使用刷卡机  （此设置仅对本机有效）           ");
    static inline const QString kMakersCaption = QStringLiteral("请选择IC门锁厂商：       ");
    static inline const QString kOkCaption = QStringLiteral("   确  定  &C");
    static const QStringList kLockModels;

    TForm62(LocalSettings &settings, MessageService &messages, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void writeFlag(bool on);

    LocalSettings &settings_;
    MessageService &messages_;
    QCheckBox *cardWriter_;
    QListWidget *models_;
    QPushButton *ok_;
};
