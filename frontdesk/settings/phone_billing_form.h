#pragma once

#include <QStringList>
#include <QWidget>

class LocalSettings;
class MessageService;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "话费计费设置": this workstation's link to an outside call-billing
// database (是否调用计费系统, written at each click) and that database's
// path (计费系统路径, written by the confirm button), both in the local
// settings row. Nothing else in the suite acts on them.
class PhoneBillingForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("话费计费设置");
    static inline const QString kLinkCaption =
        QStringLiteral("本机退房时自动调用话费计费数据库路径分拣话单，计算话费。         ");
    static inline const QString kOkCaption = QStringLiteral("   确  定  &C");
    static const QStringList kNote;

    PhoneBillingForm(LocalSettings &settings, MessageService &messages, QWidget *parent = nullptr);

    QCheckBox *linkBox() const { return link_; }
    QLineEdit *pathEdit() const { return path_; }
    QPlainTextEdit *note() const { return note_; }

    // "   确  定  &C": stores the path as typed and closes.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void writeLink(bool on);

    LocalSettings &settings_;
    MessageService &messages_;
    QCheckBox *link_;
    QLineEdit *path_;
    QPlainTextEdit *note_;
};
