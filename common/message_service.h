#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <exception>

// How every form of a program shows its messages and asks its questions.
class MessageService {
public:
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    // A question box closed without an answer.
    static constexpr int kClosed = 2;

    virtual ~MessageService() = default;
    virtual void information(const QString &text) = 0;
    // Returns kYes or kNo.
    virtual int question(const QString &text) = 0;
    // Returns kYes, kNo, or kClosed when the box was closed unanswered.
    virtual int questionOrClose(const QString &text) { return question(text); }
    // A line read without answering it (the main window's status bar); a
    // box where the program has no such line.
    virtual void notice(const QString &text) { information(text); }
    // The platform's plain box, for the few texts kept out of the program's
    // own message boxes.
    virtual void plainInformation(const QString &text) { information(text); }
};

// Runs a form's step; an error it throws (a failed statement, a lost
// connection) is shown instead of ending the program.
template <typename Step>
bool ShowingErrors(MessageService &messages, Step &&step)
{
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        messages.information(QString::fromUtf8(error.what()));
        return false;
    }
}

// Test double: records every text and answers questions from a script.
class ScriptedMessages : public MessageService {
public:
    void information(const QString &text) override { shown.append(text); }
    void notice(const QString &text) override { notices.append(text); }
    void plainInformation(const QString &text) override { plain.append(text); }
    int question(const QString &text) override
    {
        asked.append(text);
        if (answers.empty())
            return kNo;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QStringList shown;
    QStringList notices;
    QStringList plain;
    QStringList asked;
    std::deque<int> answers;
};
