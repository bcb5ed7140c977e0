// Brevane - the program's last MIDI data at its end: shown, bounded and stoppable.
//
// Once Exit's questions are answered, what was sent to the MIDI output and has not gone
// yet goes out before the output closes: at the wire speed (3,125 bytes a second) a bank
// takes 1.3 s, a 100,000-byte message 32 s. Meanwhile a small window says so, with what
// is left, and offers Stop.
#pragma once

#include <QDialog>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace shell {

// The window shown while the last MIDI data goes out. Stop, Escape and its close button
// each end the wait (stopped()); the window hides with it.
class ExitSendNotice final : public QDialog {
    Q_OBJECT
public:
    explicit ExitSendNotice(QWidget* parent = nullptr);

    // Shows what is left: bytes, and the seconds they take at the wire speed; when the wait
    // ends before they can have gone (msLeft, what is left of its time), it says when.
    void showLeft(std::size_t bytes, std::int64_t msLeft);
    [[nodiscard]] bool stopped() const { return m_stopped; }

    [[nodiscard]] QString leftText() const;
    [[nodiscard]] QPushButton* stopButton() const { return m_stop; }

    void reject() override;

private:
    QLabel* m_left = nullptr;
    QPushButton* m_stop = nullptr;
    bool m_stopped = false;
};

// What the wait needs of the MIDI output.
struct ExitSendOutput {
    // The bytes sent that have yet to go out.
    std::function<std::size_t()> bytesLeft;
    // Ends at once everything queued: the message going out cut and ended with F7h, the
    // rest dropped.
    std::function<void()> endAll;
};

// Waits while what was sent to the MIDI output goes out, for `limit` at most, on the
// program's event loop (platform::eventLoop(), whose clock it reads), showing the notice
// over parent while anything is left. What is left when the user stops the wait, or when
// the time has run out, is ended at once.
void waitForLastMidiData(QWidget* parent, const ExitSendOutput& output, std::chrono::milliseconds limit);

}  // namespace shell
