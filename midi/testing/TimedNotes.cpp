// Brevane - lets the program's timed notes, dump requests and file sends play out in tests.
#include "midi/testing/TimedNotes.h"

#include "midi/AuditionNote.h"
#include "midi/MidiTransfers.h"
#include "midi/TimedPhrase.h"
#include "midi/modMidiInput.h"
#include "midi/modMidiOutput.h"
#include "platform/Services.h"

namespace midi::testing {

bool TimedNotesPlaying() { return timedPhrase().playing() || auditionNote().sounding(); }

std::int64_t PlayOutTimedNotes(std::int64_t maxMs)
{
    platform::EventLoop& loop = platform::eventLoop();
    const std::int64_t start = loop.nowMs();
    while (TimedNotesPlaying() && loop.nowMs() - start < maxMs)
        loop.processEvents(10);
    // A phrase tells its end on the next turn of the loop.
    loop.processEvents(0);
    return loop.nowMs() - start;
}

namespace {

// Longer than any request sequence or file send of a test, on the program's clock: a
// sequence or send that never ends fails the test's next checks instead of hanging it.
constexpr std::int64_t kLongestWaitMs = 15 * 60 * 1000;

}  // namespace

void WaitForRequestEnd()
{
    platform::EventLoop& loop = platform::eventLoop();
    const std::int64_t start = loop.nowMs();
    while (RequestSequenceActive() && loop.nowMs() - start < kLongestWaitMs)
        loop.processEvents(10);
}

void WaitForFileSendEnd(const MidiTransferCommands& commands)
{
    // A slice ends when the output says so, in the input queue.
    platform::EventLoop& loop = platform::eventLoop();
    const std::int64_t start = loop.nowMs();
    while (commands.sendingFile() && loop.nowMs() - start < kLongestWaitMs) {
        ProcessMidiInput();
        loop.processEvents(10);
    }
}

}  // namespace midi::testing
