// Brevane - an audition note that a timed call ends, so nothing waits while it sounds.
//
// The note on goes out and the call returns; a timed call (platform::TimedCall) sends the
// note off 250 ms later, from whatever the event loop runs then, a modal dialog or a
// question among them. A new note while one sounds ends the old one first (the same note
// too) and starts the 250 ms again, so quick repeated edits each sound and the last one is
// held for the full 250 ms. A note the device refuses, at once or when its turn comes to go
// out, is said once (its note off, which may be queued behind it, is not said again) and
// sends no note off of its own.
#pragma once

#include "platform/Services.h"

#include <cstdint>

namespace platform {
class MidiBackend;
}

namespace midi {

class TimedAuditionNote {
public:
    static constexpr int kHoldMs = 250;
    static constexpr std::int32_t kVelocity = 60;

    TimedAuditionNote() = default;
    TimedAuditionNote(const TimedAuditionNote&) = delete;
    TimedAuditionNote& operator=(const TimedAuditionNote&) = delete;

    // Note on (velocity 60, MIDIOutChannel) and its note off timed; nothing while the MIDI
    // output is closed.
    void play(std::int32_t note);
    // Whether a note waits for its note off.
    [[nodiscard]] bool sounding() const { return m_note >= 0; }
    [[nodiscard]] std::int32_t note() const { return m_note; }
    // Sends the note off now (what the timed call does); nothing when no note sounds. The
    // note off goes to the channel the note was played on, and only while the output it
    // was played on is open.
    void release();
    // Forgets the note without sending anything: its output has closed.
    void forget();

private:
    // The device refused a message of the note played (counted by m_played) once its turn
    // came: false when a refusal of that note was said already.
    bool refusedLater(std::uint64_t played, bool noteOn);

    platform::TimedCall m_off;
    platform::MidiBackend* m_backend = nullptr;
    std::int32_t m_note = -1;
    std::int32_t m_channel = 0;
    // play is releasing the note before its own.
    bool m_releasing = false;
    // Counts the notes played; the one whose refusal has been said (none at first).
    std::uint64_t m_played = 0;
    std::uint64_t m_refusalSaid = UINT64_MAX;
};

// The program's timed audition note.
[[nodiscard]] TimedAuditionNote& auditionNote();

}  // namespace midi
