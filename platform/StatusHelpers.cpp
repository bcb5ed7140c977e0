// Brevane - busy cursor, status-bar messages, yielding waits and bank arithmetic.
#include "platform/StatusHelpers.h"

#include "platform/Services.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace platform {
namespace {

// Longest single block in the event loop during a wait, in milliseconds: short enough
// that the end of the wait is met closely, long enough not to spin.
constexpr std::int64_t kWaitSliceMs = 10;

struct QueuedText {
    std::string text;
    std::int32_t ms = 0;
};

// A panel's text shown for a time: the timed call that ends its time, and the texts of a
// series waiting for their turn after it.
struct TimedPanel {
    // What the end of the time empties: the text written, or (anyText) whatever the
    // panel shows then, for a service that cannot tell what it shows.
    std::string text;
    bool anyText = false;
    // The text is one of a series, which the next text of the series follows.
    bool series = false;
    // The end of the time on loop's clock; loop and service are those the text was
    // shown with, for the call of a loop no longer installed never runs.
    std::int64_t endMs = 0;
    EventLoop* loop = nullptr;
    StatusService* service = nullptr;
    TimedCall end;
    std::deque<QueuedText> queued;
    // The text that stands once the series' texts have had their time.
    std::optional<std::string> last;
};

// Never destroyed: a text's time may still run when the program ends.
std::map<std::int32_t, TimedPanel>& timedPanels()
{
    static auto* panels = new std::map<std::int32_t, TimedPanel>;
    return *panels;
}

// The panel still shows what its time is for: nothing was written into it since, by
// these helpers or by other code.
bool stillShown(const TimedPanel& p, std::int32_t panel)
{
    if (p.service != &status())
        return false;
    if (p.anyText)
        return true;
    const std::optional<std::string> shown = status().shownStatusText(panel);
    return !shown || *shown == p.text;
}

// A text of a series stands and its end is still to be called.
bool seriesShown(const TimedPanel& p, std::int32_t panel)
{
    return p.series && p.end.isActive() && p.loop == &eventLoop() && stillShown(p, panel);
}

// A text of a series stands and its time has not ended.
bool seriesStanding(const TimedPanel& p, std::int32_t panel)
{
    return seriesShown(p, panel) && p.loop->nowMs() < p.endMs;
}

void endOfTime(std::int32_t panel);

void startTime(TimedPanel& p, std::int32_t panel, std::int32_t ms)
{
    p.loop = &eventLoop();
    p.service = &status();
    p.endMs = p.loop->nowMs() + ms;
    p.end.start(ms, [panel] { endOfTime(panel); });
}

void showOfSeries(TimedPanel& p, std::int32_t panel, const std::string& text, std::int32_t ms)
{
    p.end.stop();
    status().setStatusText(panel, text);
    p.text = text;
    p.anyText = false;
    p.series = true;
    startTime(p, panel, ms);
}

void endOfTime(std::int32_t panel)
{
    TimedPanel& p = timedPanels()[panel];
    // A text written meanwhile stands on, and the texts queued tell of what is over.
    if (!stillShown(p, panel)) {
        p.queued.clear();
        p.last.reset();
        return;
    }
    if (!p.queued.empty()) {
        const QueuedText next = std::move(p.queued.front());
        p.queued.pop_front();
        showOfSeries(p, panel, next.text, next.ms);
        return;
    }
    p.series = false;
    status().setStatusText(panel, p.last.value_or(std::string()));
    p.last.reset();
}

}  // namespace

void SetBusyCursor(bool busy) { status().setBusyCursor(busy); }

void ShowStatusMessage(const std::string& text, std::int32_t pauseMs, std::int32_t mode, bool redraw,
                       std::int32_t panel)
{
    if (text.empty() && pauseMs == 0 && mode != 1)
        return;
    if (mode != 0 && mode != 1 && mode != 2) {
        PauseWithEvents(pauseMs);
        return;
    }
    // Whatever was shown for a time before is over: its end must not wipe this.
    TimedPanel& p = timedPanels()[panel];
    p.end.stop();
    p.queued.clear();
    p.last.reset();
    if (mode != 2) {
        status().setStatusText(panel, text);
        if (redraw)
            status().refreshMainWindow();
    }
    if (mode == 1)
        return;
    if (pauseMs <= 0) {
        status().setStatusText(panel, std::string());
        return;
    }
    p.series = false;
    if (mode == 0) {
        p.text = text;
        p.anyText = false;
    } else {
        const std::optional<std::string> shown = status().shownStatusText(panel);
        p.text = shown.value_or(std::string());
        p.anyText = !shown.has_value();
    }
    startTime(p, panel, pauseMs);
}

void QueueStatusMessage(const std::string& text, std::int32_t pauseMs, std::int32_t panel)
{
    TimedPanel& p = timedPanels()[panel];
    if (seriesStanding(p, panel)) {
        p.queued.push_back({text, pauseMs});
        return;
    }
    // A series whose time has just run out, its end not yet called, still owes its last word.
    if (!seriesShown(p, panel))
        p.last.reset();
    p.queued.clear();
    showOfSeries(p, panel, text, std::max(pauseMs, 0));
}

void QueueStandingStatusMessage(const std::string& text, std::int32_t panel)
{
    TimedPanel& p = timedPanels()[panel];
    if (seriesShown(p, panel)) {
        p.last = text;
        return;
    }
    p.end.stop();
    p.queued.clear();
    p.last.reset();
    p.series = false;
    status().setStatusText(panel, text);
}

void PauseWithEvents(std::int32_t ms)
{
    if (ms <= 0)
        return;
    EventLoop& loop = eventLoop();
    const std::int64_t end = loop.nowMs() + ms;
    for (std::int64_t now = loop.nowMs(); now < end; now = loop.nowMs())
        loop.processEvents(static_cast<int>(std::min(end - now, kWaitSliceMs)));
}

std::int32_t BankCountForPatches(std::int32_t& n)
{
    if (n == 0)
        n = 1;
    std::int32_t banks = n / kVoicesPerBank;
    if (n % kVoicesPerBank >= 1)
        ++banks;
    return banks == 0 ? 1 : banks;
}

std::int32_t BankCountForPatches(const std::int32_t& n)
{
    std::int32_t copy = n;
    return BankCountForPatches(copy);
}

std::int32_t PatchNumberInBank(std::int32_t n)
{
    if (n == 0)
        return 0;
    const std::int32_t r = n % kVoicesPerBank;
    return r == 0 ? kVoicesPerBank : r;
}

std::string TrimAtNull(std::string_view s)
{
    return std::string(s.substr(0, s.find('\0')));
}

std::int32_t LoWord(std::int32_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

std::int32_t HiWord(std::int32_t value)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFFu);
}

}  // namespace platform
