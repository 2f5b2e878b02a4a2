#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

// A card the encoder did not write. `entry` numbers the CardErrorText entry
// that describes it (0: a failure of our own, described by what()).
class Eic : public std::runtime_error {
public:
    Eic(int entry, const QString &message);
    int entry() const { return entry_; }

private:
    int entry_;
};

// The encoder's messages, entries 49 to 63 of 1 to 100; empty elsewhere.
QString CardErrorText(int entry);

// The CardErrorText entry of an IssueCard result that means "no card
// written"; nothing for 0 and every other result (the card was written).
std::optional<int> CardErrorEntry(int result);

// The encoder library to load: HOTEL_CARD_ENCODER_LIBRARY when set, else
// "ic2000" (QLibrary adds the platform's prefix and suffix). A workstation
// setting, like the serial ports: the encoder hangs on this computer.
QString EncoderLibraryName();

// The lock maker's card encoder. Each form that writes cards keeps one.
class TRWMachine {
public:
    explicit TRWMachine(const QString &libraryName = EncoderLibraryName());

    // Loads the library and its IssueCard once; empty when ready, else the
    // message to show (no card can be written).
    QString load();

    // Writes cardData with `mode`: cardNumber on success, Eic for a listed
    // result or a text the encoder cannot take. Calls load() first.
    void Issue(int mode);

    QString cardData;     // input
    QString cardNumber;   // output: the last card written, 8 characters

private:
    using IssueCardFunction = int (*)(int mode, const char *data, char *buffer);

    QLibrary library_;
    IssueCardFunction issueCard_ = nullptr;
    QByteArray buffer_;
};

// The encoder a form writes cards with: the one it was given (a test's),
// else its own, made at the first card so a form that writes none never
// loads the library.
class FormCardMachine {
public:
    void use(TRWMachine *machine) { given_ = machine; }
    TRWMachine &get()
    {
        if (!given_) {
            own_ = std::make_unique<TRWMachine>();
            given_ = own_.get();
        }
        return *given_;
    }

private:
    std::unique_ptr<TRWMachine> own_;
    TRWMachine *given_ = nullptr;
};
