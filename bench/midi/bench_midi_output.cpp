// Brevane - how long the window's thread is held by MIDI output while a file goes out:
// the whole Send File on a private JACK server, the output paced at the wire speed of DIN
// MIDI (3125 bytes a second) into another client that stands for the synth. Two files:
// ten banks (41,040 bytes in 11 slices, a second's pause after each once it has gone), and
// one 100,000-byte message (whole after 25 slices, then 32 s on the wire).
//
// Each turn of the window's thread's MIDI work (the command itself, the output's reports
// handled, the slices and pauses run on their timed calls) is timed: longest_turn_ms is
// the longest, all_turns_ms their sum; arrived_bytes what the synth received whole. Goal:
// the longest turn at most 5 ms (it was the whole wire time of a message: 1.3 s for a
// bank, 32 s for the large message).
//
// And the file player's lateness during the ten-bank Send File: a note every 10 ms played
// through the MIDI Mapper, patched to a second synth or to the one the banks go to. Each
// note's lateness is when it reached its synth against when it fell due; player_late_max_ms
// is the worst of those that fell due while the banks went out (player_alone_late_max_ms
// of those in the two seconds before, for comparison). Goals: on a second synth
// at most 30 ms (the banks' turns on the wire held the notes up to 1.3 s); on the same
// synth at most one bank's wire time (1.31 s) plus 30 ms, as a note there waits for the
// bank going out. Skipped without jackd.
#include "banklib/testing/FakeAppState.h"
#include "midi/MidiFile.h"
#include "midi/MidiPlayerEngine.h"
#include "midi/MidiTransfers.h"
#include "midi/MidiWindows.h"
#include "midi/clsMIDIInit.h"
#include "midi/modMidiInput.h"
#include "midi/modMidiOutput.h"
#include "midi/testing/MidiFileBuilder.h"
#include "midi/testing/OpenDevices.h"
#include "platform/Services.h"
#include "platform/midi/JackMidiBackend.h"
#include "platform/midi/MidiMapperPort.h"
#include "platform/midi/SimulatedDX7.h"
#include "platform/testing/ScriptedServices.h"

#include "PrivateJackServer.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 48000;
constexpr int kPeriodFrames = 256;

PrivateJackServer& server()
{
    static PrivateJackServer s(kSampleRate, kPeriodFrames);
    return s;
}

// The synth: counts the bytes of the whole System Exclusive messages it receives.
class Synth final : public platform::MidiEventReceiver {
public:
    void post(platform::MidiEvent e) override
    {
        if (e.kind == platform::MidiEventKind::LongData)
            m_bytes.fetch_add(e.bytes.size());
    }
    [[nodiscard]] std::size_t bytes() const { return m_bytes.load(); }

private:
    std::atomic<std::size_t> m_bytes{0};
};

struct Turns {
    double longestMs = 0;
    double totalMs = 0;
    std::size_t arrived = 0;
};

// Sends the file through Midi > Send > File and runs the window's thread's MIDI work (the
// output's reports handled, the slices and pauses run on their timed calls) until the send
// has ended, two minutes at the most, timing each turn.
Turns runSendFile(platform::testing::ScriptedServices& ui, const std::string& path)
{
    Turns turns;
    midi::MidiTransferCommands commands;
    const auto timed = [&](const auto& work) {
        const auto start = Clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        turns.longestMs = std::max(turns.longestMs, ms);
        turns.totalMs += ms;
    };
    ui.answerFile(path);
    timed([&] { commands.mnuMIDIsend_Click(2); });
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (commands.sendingFile() && Clock::now() < until) {
        timed([] {
            midi::ProcessMidiInput();
            platform::eventLoop().processEvents(0);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return turns;
}

// Sends the file through Midi > Send > File and runs the window's thread until it has gone.
Turns sendFile(const std::string& path, std::size_t size)
{
    Turns turns;
    platform::testing::ScriptedServices ui;
    platform::installEventLoop(nullptr);  // the real clock
    banklib::testing::FakeAppState app;
    app.dataDirectory = std::filesystem::path(path).parent_path().string() + "/";
    Synth synth;
    platform::JackMidiBackend synthPorts("BenchSynth");
    if (synthPorts.openVirtualInput("in", synth) != platform::MidiResult::NoError ||
        synthPorts.startInput() != platform::MidiResult::NoError)
        return turns;
    platform::JackMidiBackend backend("BrevaneBench");
    midi::clsMIDIInit init(&backend);
    midi::installMIDIInit(&init);
    midi::installMidiWindows(nullptr);
    if (midi::testing::OpenDevicesByName(init, "None", "BenchSynth In:in")) {
        turns = runSendFile(ui, path);
        const auto settle = Clock::now() + std::chrono::milliseconds(500);
        while (synth.bytes() < size && Clock::now() < settle)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        turns.arrived = synth.bytes();
    }
    midi::CloseMidiDevices(true, true);
    midi::ResetMidiOutputState();
    midi::ResetMidiInputState();
    midi::installMIDIInit(nullptr);
    synthPorts.closeInput();
    return turns;
}

std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string folder = "/tmp/brevane-bench-output-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Ten banks of the synth, one after the other, as a file holds them: 41,040 bytes.
std::vector<std::uint8_t> tenBanks()
{
    std::vector<std::uint8_t> file;
    const auto bank = platform::SimulatedDX7(0).bulkDump();
    for (int i = 0; i < 10; ++i)
        file.insert(file.end(), bank.begin(), bank.end());
    return file;
}

// state.range(0): 0 ten banks, 1 one 100,000-byte message.
void BM_WindowThreadDuringSendFile(benchmark::State& state)
{
    if (!server().running()) {
        state.SkipWithError("no JACK server could be started (jackd missing)");
        return;
    }
    std::vector<std::uint8_t> file;
    if (state.range(0) == 0) {
        file = tenBanks();
    } else {
        file = {0xF0, 0x43, 0x00, 0x7E};
        while (file.size() + 1 < 100000)
            file.push_back(static_cast<std::uint8_t>(file.size() & 0x3F));
        file.push_back(0xF7);
    }
    const std::string path = writeFile(state.range(0) == 0 ? "ten.syx" : "huge.syx", file);
    Turns turns;
    for (auto _ : state)
        turns = sendFile(path, file.size());
    state.counters["longest_turn_ms"] = turns.longestMs;
    state.counters["all_turns_ms"] = turns.totalMs;
    state.counters["arrived_bytes"] = static_cast<double>(turns.arrived);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_WindowThreadDuringSendFile)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A synth for the player: when each of its note-ons on channel 2 arrived.
class NoteSynth final : public platform::MidiEventReceiver {
public:
    void post(platform::MidiEvent e) override
    {
        const auto now = Clock::now();
        if (e.kind == platform::MidiEventKind::LongData)
            m_bytes.fetch_add(e.bytes.size());
        if (e.kind != platform::MidiEventKind::Data || (e.data & 0xFF) != 0x91 || ((e.data >> 16) & 0xFF) == 0)
            return;
        std::lock_guard lock(m_mutex);
        m_notes.push_back(now);
    }
    [[nodiscard]] std::vector<Clock::time_point> notes() const
    {
        std::lock_guard lock(m_mutex);
        return m_notes;
    }
    [[nodiscard]] std::size_t bytes() const { return m_bytes.load(); }

private:
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_notes;
    std::atomic<std::size_t> m_bytes{0};
};

bool patch(const std::string& from, const std::string& to)
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("brevane-bench-patchbay", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    const bool done = jack_connect(client, from.c_str(), to.c_str()) == 0;
    jack_client_close(client);
    return done;
}

struct Lateness {
    double worstMs = -1;  // -1: nothing measured
    double p99Ms = 0;
    double aloneMs = 0;  // the worst of the notes due before the send began
    std::size_t notes = 0;
    std::size_t arrived = 0;
    double longestTurnMs = 0;
};

// Plays a note every 10 ms through the Mapper, patched to the banks' synth or another,
// sends the file through Midi > Send > File meanwhile, and measures the notes' lateness.
Lateness playWhileSending(const std::string& path, bool sameSynth)
{
    Lateness result;
    platform::testing::ScriptedServices ui;
    platform::installEventLoop(nullptr);
    banklib::testing::FakeAppState app;
    app.dataDirectory = std::filesystem::path(path).parent_path().string() + "/";
    NoteSynth synths[2];
    platform::JackMidiBackend synthPorts[2] = {platform::JackMidiBackend("BenchSynth"),
                                               platform::JackMidiBackend("BenchSynth2")};
    for (int i = 0; i < 2; ++i) {
        if (synthPorts[i].openVirtualInput("in", synths[i]) != platform::MidiResult::NoError ||
            synthPorts[i].startInput() != platform::MidiResult::NoError)
            return result;
    }
    platform::JackMidiBackend backend("BrevaneBench");
    midi::clsMIDIInit init(&backend);
    midi::installMIDIInit(&init);
    midi::installMidiWindows(nullptr);
    platform::MidiMapperPort* mapper = nullptr;
    if (midi::testing::OpenDevicesByName(init, "None", "BenchSynth In:in") &&
        (mapper = backend.mapper()) != nullptr && mapper->claim(platform::MapperHolder::Player) &&
        patch("BrevaneBench MIDI Mapper:out", sameSynth ? "BenchSynth In:in" : "BenchSynth2 In:in")) {
        // Notes for longer than the send: 500 ticks a quarter at 120 BPM, a tick a millisecond.
        midi::testing::TrackBuilder track;
        for (int i = 0; i < 4000; ++i)
            track.noteOn(i == 0 ? 0 : 5, 1, 40 + i % 40, 90).noteOff(5, 1, 40 + i % 40);
        track.end(10);
        auto file = std::make_shared<const midi::MidiFile>(
            midi::readMidiFile(midi::testing::buildMidiFile(0, 500, {track})).file);
        std::vector<std::int64_t> dueUs;
        for (const midi::MidiFileEvent& e : file->events)
            if (!e.isSysex() && e.status() == 0x91 && e.data2() != 0)
                dueUs.push_back(e.timeUs);
        const NoteSynth& player = synths[sameSynth ? 0 : 1];
        const NoteSynth& banks = synths[0];
        Clock::time_point start;
        Clock::time_point sendFrom;
        Clock::time_point sendTo;
        {
            midi::MidiPlayerEngine engine(file, *mapper);
            start = Clock::now();
            engine.play();
            // Two seconds of the player alone first.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            sendFrom = Clock::now();
            result.longestTurnMs = runSendFile(ui, path).longestMs;
            sendTo = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            engine.halt();
        }
        result.arrived = banks.bytes();
        // The k-th note-on that arrived is the file's k-th: nothing is lost on the way.
        const auto arrivals = player.notes();
        std::vector<double> lateMs;
        for (std::size_t k = 0; k < arrivals.size() && k < dueUs.size(); ++k) {
            const auto due = start + std::chrono::microseconds(dueUs[k]);
            const double ms = std::chrono::duration<double, std::milli>(arrivals[k] - due).count();
            if (due < sendFrom)
                result.aloneMs = std::max(result.aloneMs, ms);
            else if (due <= sendTo)
                lateMs.push_back(ms);
        }
        std::sort(lateMs.begin(), lateMs.end());
        result.notes = lateMs.size();
        if (!lateMs.empty()) {
            result.worstMs = lateMs.back();
            result.p99Ms = lateMs[std::min(lateMs.size() - 1, lateMs.size() * 99 / 100)];
        }
        mapper->release(platform::MapperHolder::Player);
    }
    midi::CloseMidiDevices(true, true);
    midi::ResetMidiOutputState();
    midi::ResetMidiInputState();
    midi::installMIDIInit(nullptr);
    for (auto& p : synthPorts)
        p.closeInput();
    return result;
}

// state.range(0): 0 the Mapper on a second synth, 1 on the synth the banks go to.
void BM_PlayerLatenessDuringSendFile(benchmark::State& state)
{
    if (!server().running()) {
        state.SkipWithError("no JACK server could be started (jackd missing)");
        return;
    }
    const std::string path = writeFile("ten.syx", tenBanks());
    Lateness late;
    for (auto _ : state)
        late = playWhileSending(path, state.range(0) == 1);
    if (late.worstMs < 0)
        state.SkipWithError("the player's notes could not be measured");
    state.counters["player_late_max_ms"] = late.worstMs;
    state.counters["player_late_p99_ms"] = late.p99Ms;
    state.counters["player_alone_late_max_ms"] = late.aloneMs;
    state.counters["notes_measured"] = static_cast<double>(late.notes);
    state.counters["arrived_bytes"] = static_cast<double>(late.arrived);
    state.counters["longest_turn_ms"] = late.longestTurnMs;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_PlayerLatenessDuringSendFile)
    ->ArgNames({"same_synth"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
