// Brevane - the program's last MIDI data at its end: shown, bounded and stoppable.
#include "shell/ExitSendNotice.h"

#include "platform/Services.h"
#include "platform/midi/SysexPacer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace shell {
namespace {

// How long each turn of the wait may sleep when nothing happens (milliseconds): the figure
// is brought up to date at least this often.
constexpr int kTurnMs = 100;

// Whole seconds, rounded up.
std::int64_t seconds(std::int64_t ms) { return (ms + 999) / 1000; }

// Exactly 1 takes the singular; any other count, 0 included, reads as "%1 seconds".
QString secondsText(std::int64_t s)
{
    return s == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(s);
}

}  // namespace

ExitSendNotice::ExitSendNotice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExitSendNotice"));
    setWindowTitle(QStringLiteral("Brevane"));
    // The notice is shown with show(), not exec(), so waitForLastMidiData keeps control of the
    // loop while input to the other windows is blocked.
    setWindowModality(Qt::ApplicationModal);
    auto* text = new QLabel(QStringLiteral("Brevane is sending its last MIDI data before it closes."), this);
    m_left = new QLabel(this);
    m_left->setObjectName(QStringLiteral("lblLeft"));
    auto* buttons = new QDialogButtonBox(this);
    m_stop = buttons->addButton(QStringLiteral("&Stop"), QDialogButtonBox::RejectRole);
    m_stop->setObjectName(QStringLiteral("cmdStop"));
    m_stop->setToolTip(QStringLiteral("Close at once: what has not gone out is not sent"));
    // The rejected signal goes to the reject override below, which is what sets the stopped flag.
    connect(buttons, &QDialogButtonBox::rejected, this, &ExitSendNotice::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_left);
    layout->addWidget(buttons);
    // The window resizes to fit the label as its text changes with each turn.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ExitSendNotice::showLeft(std::size_t bytes, std::int64_t msLeft)
{
    // Integer division truncates here, and seconds() then rounds up, so 1,300 ms of wire time
    // reads as 2 seconds.
    const auto wireMs = static_cast<std::int64_t>(bytes) * 1000 / platform::SysexPacer::kWireBytesPerSecond;
    QString text = QStringLiteral("%1 bytes left to send, about %2").arg(bytes).arg(secondsText(seconds(wireMs)));
    // A note is added only when the time left is shorter than the wire time; a negative msLeft is
    // clamped to 0 and reads as 0 seconds.
    if (wireMs > msLeft) {
        const std::int64_t s = seconds(std::max<std::int64_t>(msLeft, 0));
        text += QStringLiteral(": what has not gone in %1 is not sent").arg(secondsText(s));
    }
    m_left->setText(text);
}

QString ExitSendNotice::leftText() const { return m_left->text(); }

// Stop, Escape and the close button (QDialog's close is a reject) all come here.
void ExitSendNotice::reject()
{
    // The flag outlives the hide: the wait reads stopped() on its next turn and then cuts the
    // output.
    m_stopped = true;
    QDialog::reject();
}

void waitForLastMidiData(QWidget* parent, const ExitSendOutput& output, std::chrono::milliseconds limit)
{
    // With nothing queued, no window is built at all.
    if (output.bytesLeft() == 0)
        return;
    platform::EventLoop& loop = platform::eventLoop();
    // The deadline is fixed once here, so the time spent in each turn counts against it.
    const std::int64_t end = loop.nowMs() + limit.count();
    ExitSendNotice notice(parent);
    for (bool shown = false;;) {
        const std::size_t left = output.bytesLeft();
        const std::int64_t now = loop.nowMs();
        // Bytes left are checked before the stop and the deadline, so a queue that drains on the
        // same turn is not cut by endAll.
        if (left == 0)
            break;
        if (notice.stopped() || now >= end) {
            output.endAll();
            break;
        }
        notice.showLeft(left, end - now);
        // The window first appears after showLeft, so it never shows with an empty figure.
        if (!shown) {
            notice.show();
            shown = true;
        }
        // Here now < end, so the sleep is min(100, end - now); with 40 ms left it waits only 40
        // and wakes at the deadline.
        loop.processEvents(static_cast<int>(std::min<std::int64_t>(kTurnMs, end - now)));
    }
    notice.hide();
}

}  // namespace shell
