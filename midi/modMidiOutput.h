// Brevane - the road to the MIDI output, and dump requests with their wait for a reply.
//
// Long (System Exclusive) and short messages go out through the backend of objMIDIInit;
// every message sent is logged in the MIDI Manager's monitor. A send never waits for the
// wire: the backend queues the message and, where it goes out later, tells what became of
// it (OutputReported) on the GUI thread, in order with the input; a long message is logged
// as sent when it is queued and "Midi output completed OK" once it has gone. A dump
// request is sent and
// its reply awaited on the GUI thread, on the event loop's timed calls (DumpRequests.cpp):
// the wait hands MIDI input over (ProcessMidiInput) until the input side stores a reply in
// ReceivedSysex, or reports that the reply arrived damaged (SetDamagedReply);
// PendingRequest.h keeps both.
//
// A request sequence (one RequestDumpAndWait, or one RequestDumpWithRetry with all its
// attempts) keeps PendingRequest at its dump type from start to end, and only one runs
// at a time: a second request while one is running is refused.
#pragma once

#include "midi/PendingRequest.h"
#include "midi/TransportResult.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiStreamParser.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace midi {

// What a timed-out wait returns as its reply.
inline constexpr std::string_view kTimeoutReply = "Timeout";
// What a wait returns as its reply when the answer arrived damaged.
inline constexpr std::string_view kDamagedReply = "Damaged";
// Title of message boxes that have no title of their own.
inline constexpr std::string_view kProgramTitle = "Brevane";

// Dump types of DumpRequest.
constexpr std::int16_t kDumpSingleVoice = 0;
constexpr std::int16_t kDumpBank = 9;

// Sends a System Exclusive message (bytes, one character each) and logs it, returning as
// soon as it is on its way. Refuses without a word when the message is empty or the
// output is closed; shows "MIDI output failed: " and why when the device refuses it, at
// once or once it is known, or when the output's queue is full (then also what to do). A
// send cut because the MIDI system went away, or because the output closed while it went
// out, shows no box (the system's own notice, or the closing, tells the user) and says in
// the monitor that it did not finish; so does any failure while the program is closing
// (MidiWindows::appClosing), when no box may hold up its end. done, when given, is told
// once whether the message went whole: at once when that is known, else from the event
// loop once it is.
[[nodiscard]] TransportResult SendLongSysex(std::string_view message,
                                            std::function<void(TransportResult)> done = {});

// Why a send was cut when the MIDI system went away under it: "JACK stopped".
[[nodiscard]] std::string MidiSystemStopped();

// Why bytes of a send did not go out: they formed no whole message, the output's queue
// was full, the device refused them, the output closed under them, or the MIDI system went.
enum class NotSent : std::size_t { NoMessage = 0, QueueFull = 1, Refused = 2, Closed = 3, SystemGone = 4 };
inline constexpr std::size_t kNotSentCauses = 5;

// Why a queued message did not go whole (its report says it did not): cut when the output
// closed or its send was ended, refused by the device, or cut by the MIDI system going.
[[nodiscard]] NotSent NotSentCauseOf(const platform::MidiOutputReport& report);

// The bytes of a send that did not go out, by cause, and how the user is told why.
class SendShortfall {
public:
    void add(NotSent cause, std::size_t n) { m_bytes[static_cast<std::size_t>(cause)] += n; }
    void add(const SendShortfall& other);
    // What a report says did not go out (nothing for a message sent whole).
    void add(const platform::MidiOutputReport& report);
    [[nodiscard]] std::size_t bytes(NotSent cause) const { return m_bytes[static_cast<std::size_t>(cause)]; }
    [[nodiscard]] std::size_t total() const;
    // Bytes that were messages and still did not go (not merely no whole message).
    [[nodiscard]] bool anyRefused() const;
    // Whatever was refused or cut counts as cut by the MIDI system's going.
    void systemGone();
    // Why the bytes did not go, as the end of a sentence: the cause, or with several each
    // with its bytes ("6 bytes: they form no whole MIDI message; 4 bytes: the device
    // refused them"); "" when every byte went.
    [[nodiscard]] std::string said() const;

private:
    std::array<std::size_t, kNotSentCauses> m_bytes{};
};

// One sender's slices: a message that a slice leaves unfinished waits here for the same
// sender's next slice. Every sender (a file send, a slot sent byte for byte) keeps its
// own, so a send started during another's pause never cuts the other's messages.
using SysexSliceStream = platform::MidiStreamParser;

// Sends length bytes from offset of a caller's buffer (a file sent in slices of any
// size). The slices of one stream are joined and cut again into whole messages, which are
// sent one by one in group (0: nobody's) and queued where the output queues; nothing is
// logged for them, but bytes that belong to no whole message, or that are refused at once,
// are logged with why ("Sysex slice: 6 bytes not sent - they form no whole MIDI message";
// the output's queue full, the device's refusal, the output closed, the MIDI system gone)
// and the result is Failed. A message of a group refused when its turn comes is logged
// so too, once, when its report comes (OutputReported). With the output closed the
// stream ends at once, a message it held counted with the slice. EndSysexSlices() ends
// the stream, reporting a message it left unfinished. bytesNotSent, when given, receives
// the number of bytes the call could not send; pending the number of messages still
// queued, each told of to the group's listener (ListenToOutputGroup) once it has gone, or
// not; shortfall, when given, adds those bytes with why they did not go.
[[nodiscard]] TransportResult SendSysexSlice(SysexSliceStream& stream, std::span<const std::uint8_t> buffer,
                                             std::size_t offset, std::size_t length,
                                             std::size_t* bytesNotSent = nullptr, std::uint32_t group = 0,
                                             std::size_t* pending = nullptr, SendShortfall* shortfall = nullptr);
[[nodiscard]] TransportResult EndSysexSlices(SysexSliceStream& stream, std::size_t* bytesNotSent = nullptr,
                                             std::uint32_t group = 0, std::size_t* pending = nullptr,
                                             SendShortfall* shortfall = nullptr);

// A group of output messages of its own (never 0), told of to its listener (below) and
// ended together (EndOutputGroup).
[[nodiscard]] std::uint32_t NewOutputGroup();
// Who is told, on the GUI thread, what became of each queued message of a group; an empty
// listener stops telling. The listener may stop or replace itself.
void ListenToOutputGroup(std::uint32_t group, std::function<void(const platform::MidiOutputReport&)> listener);
// Ends the group's queued messages: those not begun do not go, and one going out ends
// after the piece going out, with F7h (each is told of as Cut).
void EndOutputGroup(std::uint32_t group);
// The backend told what became of a queued message (MidiEventKind::OutputReport).
void OutputReported(const platform::MidiOutputReport& report);
// Any bytes as whole messages, in one go: each message sent is logged as SendLongSysex
// logs a long one (a short one as SendShortMessage does), "Midi output completed OK"
// once it has gone; what is refused, at once or when its turn comes, is a monitor line,
// never a box. done is told once, when every message is over (at once when none is still
// queued), how many of the bytes did not go out and why, as the end of a sentence
// ("they form no whole MIDI message"; "" when every byte went).
void SendBytes(std::span<const std::uint8_t> bytes,
               std::function<void(std::size_t notSent, const std::string& why)> done);
// Waits, handling MIDI input and output reports (and the in-process backends' output),
// until done() holds or limitMs have passed on the monotonic clock; for the program's end,
// when the event loop no longer runs. True when done() holds.
bool WaitForOutput(const std::function<bool()>& done, std::int32_t limitMs);

// Sends a short message: status and data as one-character texts (data may be empty), or,
// with both data empty, status holding a packed message as a decimal number, resent with
// resendLabel in its monitor line. Does not test that the output is open. A device error
// is shown with its text, at once or once it is known (while the program is closing, said
// in the monitor only); the output's queue full is said as such. refused, when given, is
// called when the message is refused or cut once its turn comes (from the event loop),
// before anything is said: false when its sender has said a refusal of the same notes
// already, and this one is to be said nowhere.
[[nodiscard]] TransportResult SendShortMessage(std::string_view status, std::string_view data1,
                                               std::string_view data2, std::string_view resendLabel,
                                               std::function<bool()> refused = {});

// Note on at velocity 60 on MIDIOutChannel, held 250 ms, note off; only while the output
// is open. The program's timed audition note (auditionNote, AuditionNote.h, where this is
// defined, above this unit) plays it: this returns at once.
void PlayAuditionNote(std::int32_t note);
// Middle C and a major arpeggio over two octaves and back (13 notes at velocity 50), each
// held durationMs (300 when below 1); only while the output is open, and ending at the
// first note the device refuses. The program's timed phrase (timedPhrase, TimedPhrase.h,
// where this is defined, above this unit) plays it, ending the one playing first: this
// returns at once, and ended, when given, is called from the event loop once the phrase
// is over, however it ended.
void PlayRandomiserNotes(std::int32_t durationMs, std::function<void()> ended = {});

// The dump request F0 43 2n t F7 for types 0, 1, 2, 9 and 125; the parameter request
// F0 43 2n (4t+a) b c F7 for types 4, 8 and 13; "" for any other type or a byte above 127.
[[nodiscard]] std::string BuildDumpRequest(std::int16_t type, std::int16_t a, std::int16_t b, std::int16_t c);

// What a wait returns as its reply when the user, or the program's closing, ended it
// before anything whole or damaged had come.
inline constexpr std::string_view kEndedReply = "Ended";

// How the last request sequence ended: by itself (an answer, the time-out, the user's
// answers to its questions), by the user (Escape, or MIDI input switched off), or because
// the program is closing.
enum class WaitEnd : int { None = 0, ByUser = 1, ByExit = 2 };

// Whether a request sequence is running.
[[nodiscard]] bool RequestSequenceActive();

// A request sequence runs on the event loop's timed calls and ends by calling done, once,
// with its outcome; the call that starts it returns at once (done may have been called
// already, when the request could not go out). Its countdown, time-out and questions
// come at their time whatever else is on screen. False, and done never called, while
// another request sequence is running.
using DumpRequestDone = std::function<void(TransportResult result, std::string reply)>;
// RequestDumpAndWait's sequence.
[[nodiscard]] bool StartDumpRequest(std::int16_t type, std::int32_t timeoutMs, bool sendRequest,
                                    DumpRequestDone done);
// RequestDumpWithRetry's sequence.
[[nodiscard]] bool StartDumpRequestWithRetry(std::int16_t kind, std::function<void(std::string reply)> done);

// Ends the running sequence's wait at once: Escape or MIDI input switched off (ByUser),
// or the program closing (ByExit). What has come of a dump that answers the request is
// ended there and kept as a damaged dump, said as one whose end was lost; a reply already
// whole is taken; with nothing come the wait ends with "Ended". The sequence asks no more
// questions. A question of the sequence on screen is left to the user; the sequence ends
// once it is answered. False when no sequence runs.
bool EndDumpWait(WaitEnd how);
// How the last sequence that ended was ended.
[[nodiscard]] WaitEnd LastDumpWaitEnd();

// Asks for a dump (or, without sendRequest, waits for one sent by hand) and waits up to
// timeoutMs with a countdown in the status bar, keeping the windows alive until the
// sequence has ended. Ok with the reply; Failed with reply "Timeout" after the time-out,
// "Damaged" when the answer arrived damaged (the user has been told), "Ended" when the
// user ended the wait with nothing come, or "" when the request could not be sent or
// another request sequence is running.
[[nodiscard]] TransportResult RequestDumpAndWait(std::int16_t type, std::int32_t timeoutMs, std::string& reply,
                                                 bool sendRequest);

// Asks for one voice (kind 0) or a bank (kind 1) with retries and the manual-send path,
// asking the user between attempts, and waits for the end. Returns the reply, or "" when
// the user gives up or ends the wait, or the answer arrived damaged. An attempt whose
// time is up while a message that begins like an answer is still arriving goes on while
// its bytes keep coming, the status bar saying so and that Escape stops it, but never
// more than a minute past its time; once they have stopped for a moment without its end,
// or at that minute, that message is ended there: its end was lost, and it is the damaged
// answer.
[[nodiscard]] std::string RequestDumpWithRetry(std::int16_t kind);

// Forgets the transport's state (pending request, hand-over, the sends waiting for their
// reports and the groups' listeners).
void ResetMidiOutputState();
// Forgets the sends waiting for their reports and the groups' listeners.
void ForgetQueuedSends();

}  // namespace midi
