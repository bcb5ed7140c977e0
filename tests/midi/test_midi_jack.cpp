// Brevane - the real MIDI backend end to end: a private JACK server with the dummy driver
// at a 64-frame period, the simulated DX7 as a second process on its own JACK ports, and
// the program's transport requesting a bank and sending a voice and a parameter change,
// Midi > Receive > Bank opening the bank as a list, and a MIDI file played through the
// MIDI Mapper port into the simulator, in order and in time.
//
// A second test sends the program's JACK input what other clients may send: an event that
// fills the whole port buffer, an empty event, System Exclusive cut over several events
// and periods, a message over the size cap; then it holds the input's two threads in the
// order that once left an event waiting for the next one; and then takes the server away.
//
// A third has a sender cut dumps with a note, lose events inside a bank or between
// messages, lose the last event of a bank and say no more, asked for and not, and send a
// bank and a message over the size cap at full speed, sending again what JACK refused:
// what arrives damaged is kept as received and said so, what arrives whole raises no
// error, a loss between messages is one line, and no good byte is thrown away.
//
// Another patches the file player's Mapper to the program's synth, then to a second one:
// while a dense file plays, what the program sends meanwhile and what the file sends
// arrive whole. With the Mapper on a second synth, the player's notes never wait for the
// banks sent to the first, and the wire the program's ports share follows a patchbay's
// connections.
//
// A fourth stops the server while the program is connected, a file plays through the
// Mapper and a bank is on its way, and starts it again under the same name: the loss is
// told once, the bank it cut says so, the program works offline with everything open
// kept, and the next MIDI Devices connects again. It then goes through MIDI Devices with a
// third program on the server, whose periods must go on: None (chosen while a file's bank
// goes out: the bank is cut within its piece and the cut said after the set-up's texts),
// the synth again, and the synth's program started anew; and stops the server while a file
// goes out, just before a send, and while a question is on screen.
//
// Skips only when no JACK server can be started. Every wait has a hard time-out, and a
// watchdog ends the whole test (and with it both child processes) should anything hang.
#include "MidiTestFixture.h"
#include "SetupTestSupport.h"

#include "banklib/InitVoice.h"
#include "banklib/clsVoiceData.h"
#include "banklib/clsVoiceNames.h"
#include "banklib/testing/FakeAppState.h"
#include "midi/MidiManagerSlots.h"
#include "midi/MidiTransfers.h"
#include "midi/TransferStatus.h"
#include "midi/TimedPhrase.h"
#include "midi/clsMIDIFilePlayer.h"
#include "midi/testing/MidiFileBuilder.h"
#include "platform/midi/JackMidiBackend.h"
#include "platform/midi/JackMidiClient.h"
#include "platform/midi/MidiMapperPort.h"
#include "platform/midi/OutputLane.h"
#include "platform/midi/SimulatedDX7.h"
#include "platform/testing/JackSendingClient.h"
#include "platform/testing/ScriptedServices.h"

#include "midiui/MidiInitSetup.h"
#include "midiui/QtMidiWindows.h"
#include "shell/ExitSendNotice.h"
#include "shell/QtEventLoop.h"
#include "shell/frmStartup.h"
#include "voicelist/VoiceLists.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

using namespace miditest;
using namespace std::chrono_literals;
using platform::MsgAnswer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kWatchdog = 120s;
constexpr auto kServerStart = 15s;
constexpr auto kSimulatorStart = 15s;
constexpr auto kReportWait = 15s;
constexpr std::int32_t kBankWaitMs = 15000;

// A child process that dies with the test (PR_SET_PDEATHSIG) and is killed when this goes.
class Child {
public:
    // Starts path with its arguments; standard input and output are pipes when asked,
    // otherwise /dev/null, and standard error goes to errorLog.
    Child(const std::string& path, const std::vector<std::string>& args, bool pipes, const std::string& errorLog)
    {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (pipes && (::pipe(in) != 0 || ::pipe(out) != 0))
            return;
        std::vector<std::string> all{path};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(126);
            const int devnull = ::open("/dev/null", O_RDWR);
            const int err = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(pipes ? in[0] : devnull, 0);
            ::dup2(pipes ? out[1] : devnull, 1);
            ::dup2(err >= 0 ? err : devnull, 2);
            // Standard input ends only when no process holds its other end, this one too.
            if (pipes) {
                for (const int fd : {in[0], in[1], out[0], out[1]})
                    ::close(fd);
            }
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        if (pipes) {
            ::close(in[0]);
            ::close(out[1]);
            m_stdin = in[1];
            m_stdout = out[0];
        }
    }
    ~Child()
    {
        closeStdin();
        stop(0ms);
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool started() const { return m_pid > 0; }
    [[nodiscard]] bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    void closeStdin()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
    }
    // Waits up to selfExit for the process to end by itself, then terminates it and, after
    // three more seconds, kills it.
    void stop(std::chrono::milliseconds selfExit)
    {
        for (const int sig : {0, SIGTERM, SIGKILL}) {
            if (sig != 0 && m_pid > 0)
                ::kill(m_pid, sig);
            const auto until = Clock::now() + (sig == 0 ? selfExit : std::chrono::milliseconds(3000));
            while (running() && Clock::now() < until)
                std::this_thread::sleep_for(20ms);
            if (m_pid <= 0)
                return;
        }
    }
    // Reads standard output until a line equal to text arrives or the time runs out.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout)
    {
        const auto until = Clock::now() + timeout;
        std::string buffer;
        while (Clock::now() < until) {
            pollfd p{m_stdout, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char c = 0;
            if (::read(m_stdout, &c, 1) != 1)
                return false;
            if (c != '\n') {
                buffer += c;
                continue;
            }
            if (buffer == text)
                return true;
            buffer.clear();
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
};

// Ends the test process if the test has not finished in time.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "JACK test: watchdog expired, ending the test\n");
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The report line of the first received message of a kind, or "".
std::string reportOf(const std::vector<std::string>& lines, const std::string& kind)
{
    for (const auto& l : lines)
        if (l.rfind(kind + " ", 0) == 0)
            return l;
    return {};
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Connects the first JACK output port whose name holds `from` to the input port `to`, as a
// user does in a patchbay.
bool connectJackPorts(const std::string& from, const std::string& to)
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("brevane-test-patchbay", JackNoStartServer, &status);
    if (!client)
        return false;
    bool connected = false;
    if (const char** ports = jack_get_ports(client, from.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
        if (ports[0])
            connected = jack_connect(client, ports[0], to.c_str()) == 0;
        jack_free(ports);
    }
    jack_client_close(client);
    return connected;
}

// The note-ons of the simulator's timeline: arrival (us) and note number, in order.
std::vector<std::pair<std::int64_t, int>> noteOns(const std::string& timelinePath)
{
    std::vector<std::pair<std::int64_t, int>> out;
    for (const auto& line : readLines(timelinePath)) {
        std::istringstream in(line);
        long long at = 0;
        std::string status;
        std::string note;
        std::string velocity;
        if (in >> at >> status >> note >> velocity && status == "90" && velocity != "00")
            out.emplace_back(at, std::stoi(note, nullptr, 16));
    }
    return out;
}

// When each whole bank (4104 bytes) of the simulator's timeline arrived (us), in order.
std::vector<std::int64_t> bankArrivals(const std::string& timelinePath)
{
    std::vector<std::int64_t> out;
    for (const auto& line : readLines(timelinePath)) {
        std::istringstream in(line);
        long long at = 0;
        std::size_t bytes = 0;
        in >> at;
        for (std::string b; in >> b;)
            ++bytes;
        if (bytes == 4104)
            out.push_back(at);
    }
    return out;
}

// The monotonic clock in us, as the simulator's timeline has it.
std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// A second JACK client on plain libjack that sends a script, one step a period, once told
// to go. The script is fixed before the client starts; its process callback only reads it.
class ScriptedJackSender {
public:
    struct Step {
        // Burst: a sender at full speed, which sends again in the next period what the
        // buffer refused for lack of room. Pause: stops until told to go once more.
        // Trickle: a slow sender, one event of burstEvent bytes each `every` periods. Idle:
        // nothing for `every` periods.
        enum class Kind { Events, FillBuffer, Stream, Burst, Pause, Trickle, Idle };
        Kind kind = Kind::Events;
        std::vector<Bytes> events;  // Events: these in one period (an empty one too)
        Bytes stream;               // Stream: these bytes in events as large as fit, a period each;
                                    // Burst: in events of burstEvent bytes, as many a period as fit
        std::size_t burstEvent = 256;
        std::size_t every = 1;
    };

    explicit ScriptedJackSender(std::vector<Step> script) : m_script(std::move(script)) {}

    [[nodiscard]] bool ready() const { return m_client.ready(); }
    // Sends up to the end or the next pause.
    void go() { m_go.fetch_add(1); }
    [[nodiscard]] bool done() const { return m_done.load(); }
    // Size of the event that filled the whole buffer, once sent.
    [[nodiscard]] std::size_t fillSize() const { return m_fillSize.load(); }
    // Steps that could not be sent as scripted (an event the server refused).
    [[nodiscard]] int refused() const { return m_refused.load(); }
    // Stopped at a pause (or the end), waiting to be told to go.
    [[nodiscard]] bool stopped() const { return m_done.load() || m_pausesReached.load() >= m_go.load(); }

private:
    void fill(void* buffer)
    {
        if (m_pauses >= m_go.load() || m_step >= m_script.size())
            return;
        const Step& step = m_script[m_step];
        switch (step.kind) {
        case Step::Kind::Events: {
            static const jack_midi_data_t none = 0;
            // JACK itself may refuse to carry an empty event; any other refusal counts.
            for (const Bytes& e : step.events)
                if (jack_midi_event_write(buffer, 0, e.empty() ? &none : e.data(), e.size()) != 0 && !e.empty())
                    m_refused.fetch_add(1);
            ++m_step;
            break;
        }
        case Step::Kind::FillBuffer: {
            // A System Exclusive message as large as the whole empty buffer takes.
            const std::size_t n = jack_midi_max_event_size(buffer);
            jack_midi_data_t* out = n >= 2 ? jack_midi_event_reserve(buffer, 0, n) : nullptr;
            if (out) {
                out[0] = 0xF0;
                for (std::size_t i = 1; i + 1 < n; ++i)
                    out[i] = static_cast<jack_midi_data_t>(i & 0x7F);
                out[n - 1] = 0xF7;
                m_fillSize.store(n);
            } else {
                m_refused.fetch_add(1);
            }
            ++m_step;
            break;
        }
        case Step::Kind::Stream: {
            // Three quarters of the room: an event filling all of it may be spoilt by JACK.
            const std::size_t n =
                std::min(jack_midi_max_event_size(buffer) / 4 * 3, step.stream.size() - m_offset);
            if (n > 0 && jack_midi_event_write(buffer, 0, step.stream.data() + m_offset, n) == 0)
                m_offset += n;
            nextStepOnceStreamed(step);
            break;
        }
        case Step::Kind::Burst: {
            while (m_offset < step.stream.size()) {
                std::size_t n = std::min(step.burstEvent, step.stream.size() - m_offset);
                // Never all of the room: an event filling it may be spoilt by JACK.
                if (n > 1 && n == jack_midi_max_event_size(buffer))
                    --n;
                if (!writeNext(buffer, step, n))
                    break;
            }
            nextStepOnceStreamed(step);
            break;
        }
        case Step::Kind::Pause:
            ++m_pauses;
            m_pausesReached.store(m_pauses);
            ++m_step;
            break;
        case Step::Kind::Trickle:
        case Step::Kind::Idle:
            if (++m_periods < step.every)
                break;
            m_periods = 0;
            if (step.kind == Step::Kind::Trickle &&
                !writeNext(buffer, step, std::min(step.burstEvent, step.stream.size() - m_offset)))
                break;
            nextStepOnceStreamed(step);
            break;
        }
        if (m_step == m_script.size())
            m_done.store(true);
    }

    // Writes the next n bytes of the step's stream as one event; a refused one is counted.
    bool writeNext(void* buffer, const Step& step, std::size_t n)
    {
        if (jack_midi_event_write(buffer, 0, step.stream.data() + m_offset, n) != 0) {
            m_refused.fetch_add(1);
            return false;
        }
        m_offset += n;
        return true;
    }
    // A step that sends a stream is done once all of it has gone.
    void nextStepOnceStreamed(const Step& step)
    {
        if (m_offset == step.stream.size()) {
            m_offset = 0;
            ++m_step;
        }
    }

    std::vector<Step> m_script;
    std::atomic<int> m_go{0};  // times told to go
    std::atomic<bool> m_done{false};
    std::atomic<std::size_t> m_fillSize{0};
    std::atomic<int> m_refused{0};
    std::size_t m_step = 0;    // process thread only
    std::size_t m_offset = 0;  // process thread only
    int m_pauses = 0;          // process thread only: pauses passed
    std::atomic<int> m_pausesReached{0};
    std::size_t m_periods = 0;  // process thread only: periods of a Trickle or Idle step passed
    platform::testing::JackSendingClient m_client{"brevane-test-sender",
                                                  [this](void* buffer, jack_nframes_t) { fill(buffer); }};
};

// Keeps what the program's input delivers; a chosen note can hold the input thread that
// delivers it.
class Inbox final : public platform::MidiEventReceiver {
public:
    void post(platform::MidiEvent e) override
    {
        std::unique_lock lock(m_mutex);
        const bool hold = e.kind == platform::MidiEventKind::Data && m_holdAt != 0 && e.data == m_holdAt;
        m_events.push_back(std::move(e));
        m_changed.notify_all();
        if (hold)
            m_changed.wait_for(lock, 10s, [this] { return m_letGo; });
    }
    [[nodiscard]] std::vector<platform::MidiEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // The short message `packed` (status in bits 0-7) holds the thread that posts it until letGo().
    void holdAt(std::uint32_t packed)
    {
        std::lock_guard lock(m_mutex);
        m_holdAt = packed;
        m_letGo = false;
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    // Waits until the short message `packed` has come, or the time is up.
    bool waitFor(std::uint32_t packed, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            return std::any_of(m_events.begin(), m_events.end(), [&](const platform::MidiEvent& e) {
                return e.kind == platform::MidiEventKind::Data && e.data == packed;
            });
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<platform::MidiEvent> m_events;
    std::uint32_t m_holdAt = 0;
    bool m_letGo = false;
};

// Puts the two threads of the program's JACK input in an order a busy machine gives now
// and then. The reader thread is held (Inbox::holdAt) at one event while the next period's
// event waits in the ring. In the period after, once JACK's process thread has read that
// period's event (jack_midi_event_get, below) and before it goes into the ring, the reader
// is let go: it takes the waiting event, finds nothing more and goes back to sleep. The
// ring then has as much room at the end of the period as at its start, though the period
// wrote an event.
class ReaderLetGoInPeriod {
public:
    ReaderLetGoInPeriod(Inbox& inbox, std::uint32_t waiting, Bytes letGoAt)
        : m_inbox(inbox), m_waiting(waiting), m_letGoAt(std::move(letGoAt))
    {
    }
    // On JACK's process thread, for each event read.
    void eventRead(const jack_midi_event_t& e)
    {
        if (m_done.load() || e.buffer == nullptr || Bytes(e.buffer, e.buffer + e.size) != m_letGoAt)
            return;
        m_done.store(true);
        m_inbox.letGo();
        m_engaged.store(m_inbox.waitFor(m_waiting, 2000ms));
        // Time for the reader to find the ring empty and wait again (JACK lets a client's
        // period take half a second before it gives up on the client).
        std::this_thread::sleep_for(100ms);
    }
    // Whether the reader took the waiting event while the period was held.
    [[nodiscard]] bool engaged() const { return m_engaged.load(); }

private:
    Inbox& m_inbox;
    const std::uint32_t m_waiting;
    const Bytes m_letGoAt;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_engaged{false};
};

std::atomic<ReaderLetGoInPeriod*> g_readerLetGo{nullptr};

// The program's clock as it runs, calling a hook of the test's each time a wait pumps events.
class HookedEventLoop final : public platform::EventLoop {
public:
    explicit HookedEventLoop(std::function<void()> hook) : m_hook(std::move(hook))
    {
        platform::installEventLoop(this);
    }
    ~HookedEventLoop() override { platform::installEventLoop(nullptr); }
    HookedEventLoop(const HookedEventLoop&) = delete;
    HookedEventLoop& operator=(const HookedEventLoop&) = delete;

    std::int64_t nowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    void processEvents(int maxWaitMs) override
    {
        m_hook();
        if (maxWaitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(maxWaitMs));
        runDueCalls();
    }

private:
    std::function<void()> m_hook;
};

// The player bar of the main window, as plain values.
class PlayerFlags final : public midi::MidiFilePlayerView {
public:
    bool IsMIDIMapperAllocated() const override { return mapper; }
    void setIsMIDIMapperAllocated(bool b) override { mapper = b; }
    bool IsPlaying() const override { return playing; }
    void setIsPlaying(bool b) override { playing = b; }
    bool IsOpen() const override { return open; }
    void setIsOpen(bool b) override { open = b; }
    bool IsStopped() const override { return stopped; }
    void setIsStopped(bool b) override { stopped = b; }
    int tempoSpinnerValue() const override { return tempo; }
    std::string MIDIFileDirectory() const override { return folder; }
    void setMIDIFileDirectory(const std::string& f) override { folder = f; }
    std::string MidiFileTitle() const override { return title; }
    void setMidiFileTitle(const std::string& t) override { title = t; }
    int sliderValue() const override { return 0; }
    void setSliderValue(int) override {}
    int sliderMaximum() const override { return 0; }
    void setSliderRange(int, int) override {}
    void setSliderTickFrequency(int) override {}
    void setTempoSpinnerValue(int bpm) override { tempo = bpm; }
    bool mapper = false;
    bool playing = false;
    bool open = false;
    bool stopped = false;
    int tempo = 120;
    std::string folder;
    std::string title;
};

// Questions of one title stay on screen while `shown` runs, and are then answered (Cancel
// unless told otherwise); the other boxes go to the scripted services.
class LingeringQuestions final : public platform::MessageService {
public:
    LingeringQuestions(platform::MessageService& others, std::string title, std::function<void()> shown,
                       MsgAnswer answer = MsgAnswer::Cancel)
        : m_others(others), m_title(std::move(title)), m_shown(std::move(shown)), m_answer(answer)
    {
        platform::installMessageService(this);
    }
    ~LingeringQuestions() override { platform::installMessageService(&m_others); }
    MsgAnswer messageBox(const std::string& text, int style, const std::string& title) override
    {
        if (title != m_title)
            return m_others.messageBox(text, style, title);
        m_shown();
        return m_answer;
    }
    std::optional<std::string> inputBox(const std::string& p, const std::string& t, const std::string& d) override
    {
        return m_others.inputBox(p, t, d);
    }

private:
    platform::MessageService& m_others;
    std::string m_title;
    std::function<void()> m_shown;
    MsgAnswer m_answer;
};

// The program's side on the test's server: the real backend, the MIDI settings object and
// headless windows, installed for the test and closed and uninstalled however it ends.
struct ProgramOnJack {
    ProgramOnJack()
    {
        midi::installMIDIInit(&init);
        midi::installMidiWindows(&windows);
        midi::ResetMidiOutputState();
        midi::ResetMidiInputState();
    }
    ~ProgramOnJack()
    {
        midi::CloseMidiDevices(true, true);
        midi::installMIDIInit(nullptr);
    }
    ProgramOnJack(const ProgramOnJack&) = delete;
    ProgramOnJack& operator=(const ProgramOnJack&) = delete;

    // Input from the simulator "brevsim", output to it, and the Mapper patched to it (or to
    // the port mapperTo) as a user does; true when both ports opened.
    [[nodiscard]] bool openOnSimulator(const std::string& mapperTo = "brevsim In:in")
    {
        init.CommandLineRead = true;
        init.setMidiInDeviceName("brevsim Out:out");
        init.setMidiOutDeviceName("brevsim In:in");
        midi::EnumerateOutcome outcome{};
        init.EnumerateMidiDevices(false, outcome);
        if (outcome != midi::EnumerateOutcome::Ok || !connectJackPorts("BrevaneTest MIDI Mapper", mapperTo))
            return false;
        bool failed = true;
        init.OpenMidiDevices(failed);
        return !failed && init.MidiInOpen && init.MidiOutOpen;
    }

    platform::JackMidiBackend backend{"BrevaneTest"};
    midi::clsMIDIInit init{&backend};
    FakeMidiWindows windows;
};

// The simulated DX7 as a process of its own on the test's server, writing what it received
// and when into the folder. It ends by itself as it goes (its input closed), so that a
// simulator started next may take its name at once.
struct SimulatorOnJack {
    SimulatorOnJack(const std::string& clientName, const std::string& folder)
        : name(clientName),
          report(folder + "/" + clientName + "-received.txt"),
          timeline(folder + "/" + clientName + "-timeline.txt"),
          log(folder + "/" + clientName + ".log"),
          child(BREVANE_SIMDX7, {"--name", name, "--report", report, "--lifetime", "100", "--timeline", timeline}, true,
                log)
    {
    }
    ~SimulatorOnJack()
    {
        child.closeStdin();
        child.stop(5s);
    }
    SimulatorOnJack(const SimulatorOnJack&) = delete;
    SimulatorOnJack& operator=(const SimulatorOnJack&) = delete;

    [[nodiscard]] bool ready() { return child.waitForLine("READY", kSimulatorStart); }

    const std::string name;
    const std::string report;
    const std::string timeline;
    const std::string log;
    Child child;
};

// Notes 50 ms apart (60 to 75, over and over), then the end of the track.
midi::testing::TrackBuilder notesTrack(int notes)
{
    midi::testing::TrackBuilder track;
    for (int i = 0; i < notes; ++i)
        track.noteOn(i == 0 ? 0 : 48, 0, 60 + i % 16, 100).noteOff(0, 0, 60 + i % 16);  // 48 ticks: 50 ms
    track.end(48);
    return track;
}

class MidiOverJack : public ::testing::Test {
protected:
    void TearDown() override
    {
        closeAndUninstallMidi();
        if (m_server)
            m_server->stop(0ms);
        m_server.reset();
        if (!m_work.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_work, ignored);
        }
        ::unsetenv("JACK_DEFAULT_SERVER");
    }

    // Starts a private JACK server with the dummy driver at this many frames a period, and
    // a work folder; false (with why) when none can start.
    bool startServer(int periodFrames, std::string& why)
    {
        m_jackd = platform::testing::findJackd();
        if (m_jackd.empty()) {
            why = "no JACK server can start: jackd is not installed";
            return false;
        }
        const std::string tag = "brevane-test-" + std::to_string(::getpid());
        m_work = "/tmp/" + tag;
        ::mkdir(m_work.c_str(), 0700);
        // A private server name, so that parallel runs and a user's own server never meet.
        ::setenv("JACK_DEFAULT_SERVER", tag.c_str(), 1);
        m_periodFrames = periodFrames;
        if (restartServer())
            return true;
        why = "no JACK server could be started (jackd says: " + fileText(m_work + "/jackd.log") + ")";
        return false;
    }

    // Starts the server of startServer() (again, once it has been stopped); true when it answers.
    bool restartServer()
    {
        m_server = std::make_unique<Child>(
            m_jackd, std::vector<std::string>{"--no-realtime", "-d", "dummy", "-r", "48000", "-p",
                                              std::to_string(m_periodFrames)},
            false, m_work + "/jackd.log");
        const auto deadline = Clock::now() + kServerStart;
        while (!platform::JackMidiBackend::serverRunning() && m_server->running() && Clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        return platform::JackMidiBackend::serverRunning();
    }

    std::string m_work;
    std::string m_jackd;
    int m_periodFrames = 64;
    std::unique_ptr<Child> m_server;
};

}  // namespace

// The libjack call with which the program's JACK input reads each event on the process
// thread, passed on to libjack; ReaderLetGoInPeriod sees each event read.
extern "C" int jack_midi_event_get(jack_midi_event_t* event, void* port_buffer, std::uint32_t event_index)
{
    using Get = int (*)(jack_midi_event_t*, void*, std::uint32_t);
    static const Get real = [] {
        Get f = nullptr;
        void* symbol = ::dlsym(RTLD_NEXT, "jack_midi_event_get");
        std::memcpy(&f, &symbol, sizeof f);
        return f;
    }();
    const int r = real(event, port_buffer, event_index);
    if (ReaderLetGoInPeriod* letGo = g_readerLetGo.load(); letGo && r == 0)
        letGo->eventRead(*event);
    return r;
}

TEST_F(MidiOverJack, BanksVoicesParameterChangesAndAFileThroughTheMapperReachAnotherProcess)
{
    Watchdog watchdog(kWatchdog);
    std::string why;
    if (!startServer(64, why))
        GTEST_SKIP() << why;
    const std::string& work = m_work;
    const std::string report = work + "/received.txt";
    std::remove(report.c_str());

    const std::string timeline = work + "/timeline.txt";
    Child simulator(BREVANE_SIMDX7,
                    {"--name", "brevsim", "--report", report, "--device", "0", "--lifetime", "100", "--timeline",
                     timeline},
                    true, work + "/simulator.log");
    ASSERT_TRUE(simulator.started());
    ASSERT_TRUE(simulator.waitForLine("READY", kSimulatorStart))
        << "the simulated DX7 did not come up: " << fileText(work + "/simulator.log");

    // The program's side on the same server.
    ProgramOnJack program;
    midi::clsMIDIInit& init = program.init;

    init.setMidiInDeviceName("brevsim Out:out");
    init.setMidiOutDeviceName("brevsim In:in");
    midi::EnumerateOutcome outcome{};
    init.EnumerateMidiDevices(false, outcome);
    ASSERT_EQ(outcome, midi::EnumerateOutcome::Ok);
    // The Mapper is there once MIDI has started: a patchbay connects it to the simulator
    // before any file is opened, and the first file played below goes through it.
    ASSERT_TRUE(connectJackPorts("BrevaneTest MIDI Mapper", "brevsim In:in"));
    bool failed = true;
    init.OpenMidiDevices(failed);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(init.MidiInOpen && init.MidiOutOpen);

    // A whole bank, through JACK buffers far smaller than the bank.
    std::string bank;
    ASSERT_EQ(midi::RequestDumpAndWait(midi::kDumpBank, kBankWaitMs, bank, true), midi::TransportResult::Ok);
    ASSERT_EQ(bank.size(), 4104U);
    const Bytes b = bytes(bank);
    EXPECT_EQ((Bytes{b.begin(), b.begin() + 6}), (Bytes{0xF0, 0x43, 0x00, 0x09, 0x20, 0x00}));
    EXPECT_EQ(b.back(), 0xF7);
    EXPECT_EQ(std::accumulate(b.begin() + 6, b.end() - 1, 0U) % 128, 0U) << "checksum";
    for (int v = 0; v < 32; ++v) {
        const std::string expected = "SimVoice" + std::string(v < 9 ? "0" : "") + std::to_string(v + 1);
        EXPECT_EQ(bank.substr(6 + 128 * static_cast<std::size_t>(v) + 118, 10), expected);
    }

    // A voice and a parameter change the other way.
    auto voice = banklib::InitVoice();
    const std::string name = "JACK VOICE";
    std::copy(name.begin(), name.end(), voice.begin() + 145);
    banklib::clsVoiceNames names;
    platform::Recordset list;
    bool repaired = false;
    ASSERT_FALSE(names.BuildRecordsetFromBytes(banklib::FileType::Unpacked, "jack.dat", list, voice, repaired));
    banklib::clsVoiceData codec;
    platform::Recordset voiceData;
    std::int32_t crc = 0;
    std::string unused;
    ASSERT_FALSE(codec.GetVoiceData(list, 1, banklib::FileType::Unpacked, voiceData, crc, true, unused, 0));
    midi::clsMidiManagerData sender;
    ASSERT_EQ(sender.SendVoiceToMidi(voiceData, banklib::FileType::Unpacked, false), midi::TransportResult::Ok);
    // Parameter 135 is the algorithm: group 1, number 6.
    ASSERT_EQ(sender.SendParametertoMIDI(135, 5, 0, false, false), midi::TransportResult::Ok);

    std::vector<std::string> lines;
    const auto reportDeadline = Clock::now() + kReportWait;
    while (Clock::now() < reportDeadline) {
        lines = readLines(report);
        if (!reportOf(lines, "ParameterChange").empty())
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(reportOf(lines, "BankRequest"), "BankRequest 1 5 F0 43 20 09 F7");
    const std::string voiceLine = reportOf(lines, "Voice");
    EXPECT_EQ(voiceLine.substr(0, 14), "Voice 1 163 F0") << "the whole voice, its checksum good";
    std::string nameHex;
    for (const char c : name) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        nameHex += hex;
    }
    EXPECT_NE(voiceLine.find(nameHex), std::string::npos);
    EXPECT_EQ(reportOf(lines, "ParameterChange"), "ParameterChange 1 7 F0 43 10 01 06 05 F7");

    // Midi > Receive > Bank: the bank arrives whole, is stored as it came and opens as a list.
    {
        banklib::testing::FakeAppState app;
        app.dataDirectory = work + "/";
        midi::MidiTransferCommands commands;
        commands.mnuMIDIreceive_Click(1);
        midi::testing::WaitForRequestEnd();
        const std::string stored = fileText(work + "/ DX Bank  1.dat");
        EXPECT_EQ(stored.size(), 4104U);
        EXPECT_EQ(stored, bank);
        ASSERT_EQ(app.registry.count(), 1);
        EXPECT_EQ(app.registry.Item(1)->fileType(), banklib::FileType::PackedSysex);
        EXPECT_EQ(app.registry.Item(1)->VoiceCount(), 32);
    }

    // A MIDI file through the Mapper, connected to the simulator since the start: 16 notes
    // 50 ms apart all arrive, in order.
    constexpr int kNotes = 16;
    const auto song = midi::testing::buildMidiFile(0, 480, {notesTrack(kNotes)});
    const std::string songPath = work + "/song.mid";
    std::ofstream(songPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    PlayerFlags flags;
    midi::clsMIDIFilePlayer player(flags);
    ASSERT_FALSE(player.SeqOpen(songPath));
    EXPECT_EQ(player.SeqStatus(midi::SeqStatusItem::Port), midi::kSeqMapperPort);
    ASSERT_FALSE(player.SeqPlay(0, 0));
    const auto playDeadline = Clock::now() + kReportWait;
    std::vector<std::pair<std::int64_t, int>> notes;
    while (Clock::now() < playDeadline) {
        notes = noteOns(timeline);
        if (player.ended() && notes.size() >= static_cast<std::size_t>(kNotes))
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(player.ended());
    ASSERT_EQ(notes.size(), static_cast<std::size_t>(kNotes));
    std::int64_t worstUs = 0;
    for (int i = 0; i < kNotes; ++i) {
        EXPECT_EQ(notes[static_cast<std::size_t>(i)].second, 60 + i) << "in order";
        if (i > 0) {
            const std::int64_t spacing = notes[static_cast<std::size_t>(i)].first -
                                         notes[static_cast<std::size_t>(i - 1)].first;
            worstUs = std::max(worstUs, std::abs(spacing - 50'000));
        }
    }
    // Kept for the record only: the lateness benchmark holds the player to its timing. Here
    // three processes share a machine that may be busy with anything, without real-time
    // scheduling, so the spacing says more about the machine than about the player.
    RecordProperty("worst_spacing_error_us", static_cast<int>(worstUs));
    (void)player.Seq(midi::SeqAction::Close);

    simulator.closeStdin();
    simulator.stop(5s);
}

// The file player's Mapper patched to the synth the program's output sends to, as a user
// does to hear a file on it, or to a second synth, as in a studio of two. While a dense
// file plays, a file of banks sent meanwhile arrives whole, each synth gets whole messages
// only, and once the file stops no key is left sounding. On one synth, the player's own
// System Exclusive messages (longer than a period's buffer), a bank and voices with their
// test scales sent meanwhile arrive whole too, and the scales cut none of the player's
// messages. On a second synth, the banks hold none of the player's notes back. Then the
// program's ports on one wire, as the Mapper's client is after its server came back: the
// client that another stood in for lets nothing go of the new one's when it closes late,
// and a patchbay's connection made or broken reaches the wire.
TEST_F(MidiOverJack, WithTheMapperOnTheOutputsSynthOrAnotherEveryMessageArrivesWholeAndNotesWaitOnlyForTheirSynthsBanks)
{
    struct Row {
        const char* what;
        bool secondSynth;  // the Mapper on a synth of its own, else on the output's
        // The file's own System Exclusive messages, 4000 bytes every 200 ms (on a synth of
        // its own a note would wait 1.28 s for each, as it should).
        bool playerSysex;
        bool fromAList;  // a bank and three voices with their test scales sent before the file of banks
    };
    const Row rows[] = {
        {"the Mapper and the output on one synth", false, true, true},
        {"the Mapper on a second synth", true, false, false},
    };
    Watchdog watchdog(kWatchdog * static_cast<int>(std::size(rows)));  // a watchdog's time for each row
    std::string why;
    if (!startServer(256, why))
        GTEST_SKIP() << why;
    int argc = 1;
    char programName[] = "test_midi_jack";
    char* argv[] = {programName, nullptr};
    QCoreApplication application(argc, argv);
    const Bytes bank = platform::SimulatedDX7(0).bulkDump();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string work = m_work + (row.secondSynth ? "/two" : "/one");
        ::mkdir(work.c_str(), 0700);
        // The output's synth first; the Mapper's is the last.
        std::vector<std::unique_ptr<SimulatorOnJack>> synths;
        for (const char* name : {"brevsim", "brevsim2"}) {
            synths.push_back(std::make_unique<SimulatorOnJack>(name, work));
            ASSERT_TRUE(synths.back()->ready()) << fileText(synths.back()->log);
            if (!row.secondSynth)
                break;
        }
        const std::size_t mapperSynth = synths.size() - 1;

        platform::testing::ScriptedServices svc;
        platform::installEventLoop(nullptr);
        banklib::testing::FakeAppState app;
        app.dataDirectory = work + "/";
        ProgramOnJack program;
        ASSERT_TRUE(program.openOnSimulator(synths[mapperSynth]->name + " In:in"));

        midi::MidiTransferCommands commands;
        banklib::VoiceListView* list = nullptr;
        if (row.fromAList) {
            // A list to send from: the synth's own bank.
            commands.mnuMIDIreceive_Click(1);
            midi::testing::WaitForRequestEnd();
            ASSERT_EQ(app.registry.count(), 1);
            list = app.registry.Item(1);
            app.active = {list, nullptr};
        }
        {
            std::ofstream out(work + "/three.syx", std::ios::binary);
            for (int i = 0; i < 3; ++i)
                out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        }

        // A note on channel 2 every 10 ms, and, where the row has them, every 200 ms a
        // 4000-byte System Exclusive message of the player's own: four periods' buffers long.
        midi::testing::TrackBuilder track;
        Bytes theirs(3999, 0x22);
        theirs.back() = 0xF7;
        for (int i = 0; i < 6000; ++i) {
            track.noteOn(i == 0 ? 0 : 5, 1, 40 + i % 40, 90).noteOff(5, 1, 40 + i % 40);
            if (row.playerSysex && i % 20 == 19)
                track.sysex(0, theirs);
        }
        track.end(10);
        const auto song = midi::testing::buildMidiFile(0, 480, {track});
        const std::string songPath = work + "/dense.mid";
        std::ofstream(songPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
        PlayerFlags bar;
        midi::clsMIDIFilePlayer player(bar);
        midi::MidiFilePlayerControl control(bar, player);
        const auto runUntil = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
            const auto until = Clock::now() + limit;
            while (!done() && Clock::now() < until) {
                QCoreApplication::processEvents();
                midi::ProcessMidiInput();
                platform::eventLoop().processEvents(5);
                if (bar.IsPlaying())
                    control.Timer1_Timer();
            }
            return done();
        };
        const auto statusShown = [&](const std::string& text) {
            return std::any_of(svc.statusHistory().begin(), svc.statusHistory().end(),
                               [&](const platform::testing::RecordedStatus& st) { return st.text == text; });
        };
        // The report lines of a synth that begin with head.
        const auto lines = [&](std::size_t synth, const std::string& head) {
            const auto all = readLines(synths[synth]->report);
            return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
        };
        // When the player's notes reached their synth (us).
        const auto playerNotes = [&] {
            std::vector<std::int64_t> at;
            for (const std::string& line : readLines(synths[mapperSynth]->timeline)) {
                std::istringstream in(line);
                long long us = 0;
                std::string status;
                std::string note;
                std::string velocity;
                if (in >> us >> status >> note >> velocity && status == "91" && velocity != "00")
                    at.push_back(us);
            }
            return at;
        };
        svc.answerFile(songPath);
        control.MidiFilePlayer(0);
        ASSERT_TRUE(runUntil([&] { return playerNotes().size() >= 40; }, kReportWait)) << "the file plays";

        if (list) {
            commands.mnuMIDIsend_Click(1);
            EXPECT_TRUE(runUntil([&] { return statusShown("Bank 1 sent to MIDI"); }, 10s));
            for (int scale = 0; scale < 3; ++scale) {
                midi::SendPatchToMidi(*list, 3 + scale, 2, true);  // the right button: the voice and its test scale
                EXPECT_TRUE(runUntil([] { return !midi::timedPhrase().playing(); }, 10s));
            }
        }
        const std::int64_t sendFrom = nowUs();
        svc.answerFile(work + "/three.syx");
        commands.mnuMIDIsend_Click(2);
        EXPECT_TRUE(runUntil([&] { return !commands.sendingFile(); }, 30s));
        const std::int64_t sendTo = nowUs();
        EXPECT_TRUE(statusShown("three.syx sent to Midi ( 12312) bytes"));
        ASSERT_TRUE(bar.IsPlaying()) << "the file played all along";
        control.MidiFilePlayer(3);
        runUntil([] { return false; }, 1s);

        EXPECT_EQ(lines(0, "Bank 1 4104 "), list ? 4 : 3) << "the list's bank and the file's three, whole";
        if (list) {
            EXPECT_EQ(lines(0, "Voice 1 163 "), 3);
        }
        if (row.playerSysex) {
            EXPECT_GE(lines(mapperSynth, "Other 1 4000 "), 50) << "the player's own messages, whole";
        }
        if (row.secondSynth) {
            EXPECT_EQ(lines(mapperSynth, "Bank"), 0) << "no bank at the Mapper's synth";
        }
        for (std::size_t s = 0; s < synths.size(); ++s) {
            SCOPED_TRACE(synths[s]->name);
            for (const std::string& line : readLines(synths[s]->report))
                EXPECT_NE(line.rfind("Broken", 0), 0U) << line.substr(0, 80);
            // The keys, as the synth saw them: each note on, and what released it.
            std::map<std::pair<int, int>, int> sounding;
            int scaleNotes = 0;
            for (const std::string& line : readLines(synths[s]->timeline)) {
                std::istringstream in(line);
                long long at = 0;
                unsigned status = 0;
                unsigned data1 = 0;
                unsigned data2 = 0;
                if (!(in >> at >> std::hex >> status >> data1 >> data2))
                    continue;
                const int channel = static_cast<int>(status & 0x0F);
                if ((status & 0xF0) == 0x90 && data2 > 0) {
                    ++sounding[{channel, static_cast<int>(data1)}];
                    scaleNotes += channel == 0 ? 1 : 0;
                } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
                    sounding.erase({channel, static_cast<int>(data1)});
                } else if ((status & 0xF0) == 0xB0 && data1 == 123) {
                    std::erase_if(sounding, [&](const auto& k) { return k.first.first == channel; });
                }
            }
            EXPECT_EQ(scaleNotes, s == 0 && list ? 21 : 0) << "three scales of seven notes, at the output's synth";
            EXPECT_TRUE(sounding.empty()) << sounding.size() << " keys left sounding";
        }
        if (!row.secondSynth)
            continue;  // what follows needs the second synth

        // A bank holds a wire for some 1.27 s: a note held for one would leave a gap that long.
        const auto notes = playerNotes();
        std::int64_t worstGapUs = 0;
        std::size_t during = 0;
        for (std::size_t i = 1; i < notes.size(); ++i) {
            if (notes[i] < sendFrom || notes[i - 1] > sendTo)
                continue;
            ++during;
            worstGapUs = std::max(worstGapUs, notes[i] - notes[i - 1]);
        }
        EXPECT_GE(during, 100U) << "the file played while the banks went out";
        EXPECT_LT(worstGapUs, 1'000'000) << "no note of the player waited for a bank";
        RecordProperty("worst_note_gap_us", static_cast<int>(worstGapUs));

        SCOPED_TRACE("one wire: a client stood in for keeps nothing of the new one's; the patchbay reaches the wire");
        using platform::JackMidiClient;
        platform::OutputWire wire;
        const auto output = JackMidiClient::open("BrevaneTest Wire Output", JackMidiClient::Direction::Output);
        auto old = JackMidiClient::open("BrevaneTest Wire Old", JackMidiClient::Direction::Output);
        const auto fresh = JackMidiClient::open("BrevaneTest Wire New", JackMidiClient::Direction::Output);
        ASSERT_TRUE(output && old && fresh);
        output->setWire(&wire, 0);
        old->setWire(&wire, 1);
        fresh->setWire(&wire, 1);
        ASSERT_EQ(output->openPort("out"), platform::MidiResult::NoError);
        ASSERT_EQ(output->connect("brevsim In:in"), platform::MidiResult::NoError);
        ASSERT_EQ(old->openPort("out"), platform::MidiResult::NoError);
        ASSERT_EQ(old->connect("brevsim2 In:in"), platform::MidiResult::NoError);
        EXPECT_FALSE(wire.share(0, 1)) << "two synths";
        ASSERT_EQ(fresh->openPort("out"), platform::MidiResult::NoError);
        ASSERT_EQ(fresh->connect("brevsim In:in"), platform::MidiResult::NoError);
        EXPECT_TRUE(wire.share(0, 1)) << "the new client on the output's synth";
        old.reset();
        EXPECT_TRUE(wire.share(0, 1)) << "the old client closing let go of nothing of the new one's";
        const auto waitFor = [&](bool share) {
            const auto until = Clock::now() + 10s;
            while (wire.share(0, 1) != share && Clock::now() < until)
                std::this_thread::sleep_for(5ms);
            return wire.share(0, 1) == share;
        };
        jack_status_t status{};
        jack_client_t* patchbay = jack_client_open("brevane-test-patchbay", JackNoStartServer, &status);
        ASSERT_NE(patchbay, nullptr);
        EXPECT_EQ(jack_disconnect(patchbay, "BrevaneTest Wire New:out", "brevsim In:in"), 0);
        EXPECT_TRUE(waitFor(false)) << "unpatched by another program";
        EXPECT_EQ(jack_connect(patchbay, "BrevaneTest Wire New:out", "brevsim In:in"), 0);
        EXPECT_TRUE(waitFor(true)) << "patched again by another program";
        jack_client_close(patchbay);
    }
}

TEST_F(MidiOverJack, InputSurvivesWhateverAnotherClientSendsAndAVanishingServer)
{
    Watchdog watchdog(kWatchdog);
    std::string why;
    // 256 frames a period: a port buffer of about 2 KiB.
    if (!startServer(256, why))
        GTEST_SKIP() << why;

    using Step = ScriptedJackSender::Step;
    const Bytes bank = platform::SimulatedDX7(0).bulkDump();
    const std::size_t third = bank.size() / 3;
    Bytes huge(platform::MidiStreamParser::kMaxMessageBytes + 1000, 0x55);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    const Bytes note{0x90, 0x3C, 0x64};
    const Bytes small{0xF0, 0x7D, 0x01, 0x02, 0xF7};
    ScriptedJackSender sender({
        {Step::Kind::FillBuffer, {}, {}},
        {Step::Kind::Events, {Bytes{}, note}, {}},
        // A bank cut over three events, in three periods.
        {Step::Kind::Events, {Bytes(bank.begin(), bank.begin() + third)}, {}},
        {Step::Kind::Events, {Bytes(bank.begin() + third, bank.end() - third)}, {}},
        {Step::Kind::Events, {Bytes(bank.end() - third, bank.end())}, {}},
        {Step::Kind::Stream, {}, huge},
        {Step::Kind::Events, {small, note}, {}},
        {Step::Kind::Pause, {}, {}},
        // Three notes in three periods, for the reader's wake-up.
        {Step::Kind::Events, {Bytes{0x90, 0x3D, 0x64}}, {}},
        {Step::Kind::Events, {Bytes{0x90, 0x3E, 0x64}}, {}},
        {Step::Kind::Events, {Bytes{0x90, 0x3F, 0x64}}, {}},
    });
    ASSERT_TRUE(sender.ready());

    platform::JackMidiBackend backend("BrevaneTest");
    backend.refreshDevices();
    int source = -1;
    for (int id = 0; id < backend.inputCount(); ++id)
        if (backend.inputCaps(id)->productName == "brevane-test-sender:out")
            source = id;
    ASSERT_GE(source, 0);
    Inbox inbox;
    ASSERT_EQ(backend.openInput(source, inbox), platform::MidiResult::NoError);
    ASSERT_EQ(backend.startInput(), platform::MidiResult::NoError);
    ASSERT_EQ(backend.openOutput(platform::kMidiMapperId), platform::MidiResult::NoError);
    sender.go();

    // Everything is in once the last note, after the small message, has come.
    const auto arrived = [&] {
        const auto events = inbox.events();
        const auto last = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.bytes == small; });
        return last != events.end() && last + 1 != events.end();
    };
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline && !arrived())
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(sender.refused(), 0);
    // Reports of events that could not be read stand apart.
    std::vector<platform::MidiEvent> events;
    int unreadable = 0;
    for (auto& e : inbox.events()) {
        if (e.kind == platform::MidiEventKind::InputLost)
            unreadable += static_cast<int>(e.data);
        else
            events.push_back(std::move(e));
    }
    using platform::MidiEventKind;
    // The event that fills the whole buffer arrives whole, or, where the server spoils its
    // place in the buffer (jackd1 does), it is reported as unreadable; never a crash. The
    // empty event is carried, or reported by the server as lost.
    EXPECT_GE(sender.fillSize(), 1000U);
    const bool fillWhole = !events.empty() && events.front().kind == MidiEventKind::LongData &&
                           events.front().bytes.size() == sender.fillSize();
    if (fillWhole)
        events.erase(events.begin());
    EXPECT_TRUE(fillWhole || unreadable >= 1);
    EXPECT_LE(unreadable, 2);
    RecordProperty("full_buffer_event_bytes", static_cast<int>(sender.fillSize()));
    RecordProperty("full_buffer_event_received", fillWhole ? "whole" : "unreadable");
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events[0].kind, MidiEventKind::Data) << "after the empty event input goes on";
    EXPECT_EQ(events[0].data, 0x643C90U);
    EXPECT_EQ(events[1].kind, MidiEventKind::LongData);
    EXPECT_EQ(events[1].bytes, bank) << "the bank cut over three events, joined again";
    EXPECT_EQ(events[2].kind, MidiEventKind::TooLarge) << "the message over the size cap is said once";
    EXPECT_EQ(events[3].kind, MidiEventKind::LongData);
    EXPECT_EQ(events[3].bytes, small);
    EXPECT_EQ(events[4].kind, MidiEventKind::Data);

    // The reader is woken for a period whose event it would otherwise leave waiting for
    // the next one: the ring has as much room at the period's end as at its start.
    ReaderLetGoInPeriod letGo(inbox, 0x643E90, Bytes{0x90, 0x3F, 0x64});
    g_readerLetGo.store(&letGo);
    inbox.holdAt(0x643D90);
    sender.go();
    EXPECT_TRUE(inbox.waitFor(0x643F90, 5000ms)) << "the last note waits for no next event";
    EXPECT_TRUE(letGo.engaged()) << "the threads came in the order meant";
    inbox.letGo();
    g_readerLetGo.store(nullptr);

    // The server goes away: everything is offline, nothing crashes, and closing is clean.
    m_server->stop(0ms);
    const auto goneBy = Clock::now() + 15s;
    while (backend.sendMessage(note) == platform::MidiResult::NoError && Clock::now() < goneBy)
        std::this_thread::sleep_for(20ms);
    EXPECT_NE(backend.sendMessage(note), platform::MidiResult::NoError);
    EXPECT_FALSE(backend.mapper()->isOpen());
    backend.refreshDevices();
    EXPECT_EQ(backend.inputCount(), 0);
    EXPECT_NE(backend.mapper()->open(), platform::MidiResult::NoError);
    backend.closeInput();
    backend.closeOutput();
}

TEST_F(MidiOverJack, DamagedDumpsAreKeptAsReceivedAndOnlyWhatWasReallyLostIsReported)
{
    Watchdog watchdog(kWatchdog);
    std::string why;
    // 256 frames a period: a port buffer of about 2 KiB, which an event of 2100 bytes overflows.
    if (!startServer(256, why))
        GTEST_SKIP() << why;

    using Step = ScriptedJackSender::Step;
    const Bytes bank = platform::SimulatedDX7(0).bulkDump();
    const Bytes voice = platform::SimulatedDX7(0).singleVoiceDump();
    const auto part = [](const Bytes& b, std::size_t from, std::size_t to) {
        return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const Bytes note{0x90, 0x3C, 0x40};
    // A note cuts the dump; the rest of its data follows, the bank's over two periods.
    const std::vector<Step> cutBank = {{Step::Kind::Events, {part(bank, 0, 2000)}, {}},
                                       {Step::Kind::Events, {note}, {}},
                                       {Step::Kind::Stream, {}, part(bank, 2000, bank.size())}};
    const std::vector<Step> cutVoice = {{Step::Kind::Events, {part(voice, 0, 100)}, {}},
                                        {Step::Kind::Events, {note}, {}},
                                        {Step::Kind::Events, {part(voice, 100, voice.size())}, {}}};
    // A note, the start of a bank and its middle, which does not fit into the buffer and
    // which the sender goes on without; the rest of the bank in the next period.
    const std::vector<Step> holedBank = {
        {Step::Kind::Events, {note, part(bank, 0, 1000), part(bank, 1000, 3100)}, {}},
        {Step::Kind::Events, {part(bank, 3100, bank.size())}, {}}};
    Bytes holed = part(bank, 0, 1000);
    holed.insert(holed.end(), bank.begin() + 3100, bank.end());
    // The start of a bank, and its rest, which does not fit into the buffer; then nothing.
    const std::vector<Step> endLost = {{Step::Kind::Events, {part(bank, 0, 1000), part(bank, 1000, bank.size())}, {}}};
    // Three periods in which an event never fits, then a note.
    Bytes tooBig(3000, 0x11);
    tooBig.front() = 0xF0;
    tooBig.back() = 0xF7;
    const std::vector<Step> lostBetween = {{Step::Kind::Events, {tooBig}, {}},
                                           {Step::Kind::Events, {tooBig}, {}},
                                           {Step::Kind::Events, {tooBig}, {}},
                                           {Step::Kind::Events, {note}, {}}};
    // More notes at once than a buffer holds: one is refused, and sent again in the next period.
    Bytes notes;
    for (int i = 0; i < 300; ++i)
        notes.insert(notes.end(), note.begin(), note.end());
    // 3,000,000 bytes of another maker's System Exclusive, in 64-byte events at full speed.
    Bytes endless(3'000'000, 0x22);
    endless[0] = 0xF0;
    endless[1] = 0x7D;
    endless.back() = 0xF7;

    const std::string bankCut = "is incomplete (2000 of 4104 bytes)";
    const std::string voiceCut = "is incomplete (100 of 163 bytes)";
    const std::string bankHoled = "is incomplete (2004 of 4104 bytes)";
    const std::string bankEndLost = "is incomplete (1000 of 4104 bytes)";
    const std::string tooLarge = "Midi Long Message Error - Sysex Message too large (over 1048576 bytes), dropped.";
    const auto damagedBank = [](const std::string& damage) { return "Damaged 32 Voice Bulk Dump Received: it " + damage; };
    const auto damagedVoice = [](const std::string& damage) { return "Damaged Single DX Voice Received: it " + damage; };
    // The one line for the data after a cut, which names its first bytes.
    const auto bad = [](const Bytes& b, std::size_t at) {
        return "Bad MIDI Message:Status " + platform::Str(b[at]) + " Data1 " + platform::Str(b[at + 1]) + " Data2 " +
               platform::Str(b[at + 2]);
    };
    constexpr std::int32_t kLongTimeout = 15000;
    struct Row {
        const char* what;
        std::vector<Step> steps;
        int receive;  // the Midi > Receive entry that asks for it (0 voice, 1 bank), or -1
        Bytes kept;   // what a new bank slot holds; nothing kept when empty
        std::string name;                // of the slot
        std::vector<std::string> lines;  // of the monitor, but the request's
        std::string damage;              // what the user is told, "" for nothing
        bool refused;                    // the sender had events refused for lack of room
        std::int32_t quietMs = kLongTimeout;  // the MIDITimeout setting
        bool silence = false;  // the sender says nothing more until the row's first line is in
        int voices = 0;        // of the list the answer opens as; 0: none opens
        std::vector<Step> afterSilence = {};  // what the sender says then
    };
    // A synth that answers after 0.9 s (169 periods) at cable speed (50 bytes in 16 ms,
    // 3,125 bytes a second), and an interface that passes a bank on in 16-byte events over
    // 8 s: both are still sending when the 2 s wait for an answer is up.
    const std::vector<Step> lateAtCableSpeed = {{Step::Kind::Idle, {}, {}, 0, 169},
                                                {Step::Kind::Trickle, {}, bank, 50, 3}};
    const std::vector<Step> slowInterface = {{Step::Kind::Trickle, {}, bank, 16, 6}};
    const Row rows[] = {
        {"a bank cut by a note, asked for", cutBank, 1, part(bank, 0, 2000), "Damaged Bank",
         {damagedBank(bankCut), "Note C3 On", bad(bank, 2000)}, bankCut, false},
        {"a bank cut by a note, unsolicited", cutBank, -1, part(bank, 0, 2000), "Damaged Bank",
         {damagedBank(bankCut), "Note C3 On", bad(bank, 2000)}, "", false},
        {"a voice cut by a note, asked for", cutVoice, 0, part(voice, 0, 100), "Damaged Voice",
         {damagedVoice(voiceCut), "Note C3 On", bad(voice, 100)}, voiceCut, false},
        {"a voice cut by a note, unsolicited", cutVoice, -1, part(voice, 0, 100), "Damaged Voice",
         {damagedVoice(voiceCut), "Note C3 On", bad(voice, 100)}, "", false},
        {"a bank with events lost inside, asked for", holedBank, 1, holed, "Damaged Bank",
         {"Note C3 On", damagedBank(bankHoled)}, bankHoled, true},
        {"a whole bank at full speed from a sender that retries", {{Step::Kind::Burst, {}, bank}}, -1,
         part(bank, 6, 4102), "", {"32 Voice Bulk Dump Received"}, "", true},
        {"3,000,000 bytes of System Exclusive at full speed from a sender that retries",
         {{Step::Kind::Burst, {}, endless, 64}}, -1, {}, "", {tooLarge}, "", true},
        {"events lost between messages in three periods", lostBetween, -1, {}, "",
         {"MIDI input: the sender lost 3 events", "Note C3 On"}, "", true},
        {"more notes than a buffer holds, from a sender that retries", {{Step::Kind::Burst, {}, notes, 3}}, -1, {}, "",
         std::vector<std::string>(300, "Note C3 On"), "", true},
        {"a bank whose end was lost, asked for", endLost, 1, part(bank, 0, 1000), "Damaged Bank",
         {damagedBank(bankEndLost)}, bankEndLost, true, kLongTimeout, true},
        {"a bank whose end was lost, unsolicited", endLost, -1, part(bank, 0, 1000), "Damaged Bank",
         {damagedBank(bankEndLost)}, "", true, 2000, true},
        {"a bank that starts 0.9 s after the request at cable speed, asked for", lateAtCableSpeed, 1, {}, "", {}, "",
         false, kLongTimeout, false, 32},
        {"a bank in 16-byte events over 8 s, asked for", slowInterface, 1, {}, "", {}, "", false, kLongTimeout,
         false, 32},
        {"a voice answering a bank request", {{Step::Kind::Events, {voice}, {}}}, 1, {}, "", {}, "", false,
         kLongTimeout, false, 1},
        {"a bank whose sender stops past the wait and then sends the rest, asked for",
         {{Step::Kind::Events, {part(bank, 0, 1000)}, {}}}, 1, part(bank, 0, 1000), "Damaged Bank",
         {damagedBank(bankEndLost)}, bankEndLost, false, kLongTimeout, true, 0,
         {{Step::Kind::Stream, {}, part(bank, 1000, bank.size())}}},
    };
    // One script: each row (with a pause after a silence), a program change that marks its
    // end, and a pause.
    const std::string mark = "Program Change";
    std::vector<Step> script;
    for (const Row& row : rows) {
        script.insert(script.end(), row.steps.begin(), row.steps.end());
        if (row.silence) {
            script.push_back({Step::Kind::Pause, {}, {}});
            script.insert(script.end(), row.afterSilence.begin(), row.afterSilence.end());
        }
        script.push_back({Step::Kind::Events, {Bytes{0xC0, 0x05}}, {}});
        script.push_back({Step::Kind::Pause, {}, {}});
    }
    ScriptedJackSender sender(std::move(script));
    ASSERT_TRUE(sender.ready());

    // A request sets the sender going while its answer is awaited.
    platform::testing::ScriptedServices svc;
    bool goOnRequest = false;
    HookedEventLoop loop([&] {
        if (goOnRequest && midi::GetPendingRequest() != -1) {
            goOnRequest = false;
            sender.go();
        }
    });
    ProgramOnJack program;
    midi::clsMIDIInit& init = program.init;
    FakeMidiWindows& windows = program.windows;
    init.setMidiInDeviceName("brevane-test-sender:out");
    init.setMidiOutDeviceName("BrevaneTest MIDI Mapper");
    midi::EnumerateOutcome outcome{};
    init.EnumerateMidiDevices(false, outcome);
    ASSERT_EQ(outcome, midi::EnumerateOutcome::Ok);
    bool failed = true;
    init.OpenMidiDevices(failed);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(init.MidiInOpen && init.MidiOutOpen);
    banklib::testing::FakeAppState app;
    app.dataDirectory = m_work + "/";
    midi::MidiTransferCommands commands;

    // The monitor's lines from row `from` on.
    const auto linesFrom = [&](std::size_t from) {
        std::vector<std::string> lines;
        windows.managerData().MidiMessage.forEach([&](const platform::RowRef& r) {
            if (from > 0)
                --from;
            else
                lines.push_back(platform::Trim(r.text(midi::MonitorField::Message)));
        });
        return lines;
    };
    // Handles input until the monitor's lines from `from` on hold `line`, or the time is up.
    const auto linesUntil = [&](std::size_t from, const std::string& line, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        std::vector<std::string> lines;
        while (std::find(lines.begin(), lines.end(), line) == lines.end() && Clock::now() < deadline) {
            midi::ProcessMidiInput();
            platform::eventLoop().processEvents(5);
            lines = linesFrom(from);
        }
        return lines;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto from = static_cast<std::size_t>(windows.managerData().MidiMessage.recordCount());
        const std::size_t stored = windows.sysexSlots.stored.size();
        const int refusedBefore = sender.refused();
        const int listsBefore = app.registry.count();
        init.setMIDITimeout(row.quietMs);
        svc.clear();
        if (row.receive >= 0) {
            goOnRequest = true;
            svc.answer(MsgAnswer::Cancel);  // to "no response", should that come
            commands.mnuMIDIreceive_Click(row.receive);
        } else {
            sender.go();
        }
        if (row.silence) {
            const auto said = linesUntil(from, row.lines.front(), 10s);
            EXPECT_EQ(std::count(said.begin(), said.end(), row.lines.front()), 1) << "said while the sender is silent";
            sender.go();
        }
        // Everything of the row is in once its mark has come.
        std::vector<std::string> lines = linesUntil(from, mark, 60s);
        midi::testing::WaitForRequestEnd();
        // The request's own lines: the report that it has gone may come after the sender's
        // first events, even after the row's mark.
        std::erase_if(lines, [](const std::string& l) {
            return l.rfind("Long Sysex sent", 0) == 0 || l == "Midi output completed OK";
        });
        ASSERT_EQ(lines.empty() ? "" : lines.back(), mark) << "the row's end arrived";
        lines.pop_back();
        EXPECT_EQ(sender.refused() > refusedBefore, row.refused);
        EXPECT_EQ(lines, row.lines);
        if (row.kept.empty()) {
            EXPECT_EQ(windows.sysexSlots.stored.size(), stored) << "nothing kept";
        } else {
            ASSERT_EQ(windows.sysexSlots.stored.size(), stored + 1) << "kept in a slot";
            EXPECT_EQ(windows.sysexSlots.stored.back().data.size(), row.kept.size());
            EXPECT_TRUE(windows.sysexSlots.stored.back().data == str(row.kept)) << "every byte as received";
            EXPECT_EQ(windows.sysexSlots.stored.back().name, row.name);
        }
        if (row.damage.empty()) {
            EXPECT_TRUE(svc.messagesShown().empty());
        } else {
            ASSERT_EQ(svc.messagesShown().size(), 1U) << "no question about a missing response";
            EXPECT_EQ(svc.messagesShown()[0].text.rfind("The dump received " + row.damage + ".", 0), 0U)
                << svc.messagesShown()[0].text;
        }
        if (row.voices == 0) {
            EXPECT_EQ(app.registry.count(), listsBefore) << "nothing opened as a list";
        } else {
            ASSERT_EQ(app.registry.count(), listsBefore + 1) << "the answer opened as a list";
            EXPECT_EQ(app.registry.Item(app.registry.count())->VoiceCount(), row.voices);
        }
    }
}

TEST_F(MidiOverJack, AServerThatStopsIsToldOnceLosesNothingAndMidiDevicesReconnectsOnceItIsBack)
{
    Watchdog watchdog(kWatchdog);
    std::string why;
    if (!startServer(64, why))
        GTEST_SKIP() << why;
    const std::string& work = m_work;
    const std::string report = work + "/received.txt";
    const std::string timeline = work + "/timeline.txt";
    const auto startSimulator = [&] {
        std::remove(report.c_str());
        std::remove(timeline.c_str());
        return std::make_unique<Child>(
            BREVANE_SIMDX7,
            std::vector<std::string>{"--name", "brevsim", "--report", report, "--lifetime", "100", "--timeline",
                                     timeline},
            true, work + "/simulator.log");
    };
    auto simulator = startSimulator();
    ASSERT_TRUE(simulator->waitForLine("READY", kSimulatorStart)) << fileText(work + "/simulator.log");

    // The program: the application object that takes the loss to the program's thread,
    // scripted messages on the real clock, the real backend and headless windows.
    int argc = 1;
    char programName[] = "test_midi_jack";
    char* argv[] = {programName, nullptr};
    QCoreApplication application(argc, argv);
    platform::testing::ScriptedServices svc;
    platform::installEventLoop(nullptr);
    banklib::testing::FakeAppState app;
    app.dataDirectory = work + "/";
    ProgramOnJack program;
    midi::clsMIDIInit& init = program.init;
    FakeMidiWindows& windows = program.windows;
    ASSERT_TRUE(program.openOnSimulator());

    // A bank received opens as a list, and a long file plays through the Mapper.
    midi::MidiTransferCommands commands;
    commands.mnuMIDIreceive_Click(1);
    midi::testing::WaitForRequestEnd();
    ASSERT_EQ(app.registry.count(), 1);
    const std::string songPath = work + "/song.mid";
    const auto song = midi::testing::buildMidiFile(0, 480, {notesTrack(400)});
    std::ofstream(songPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    PlayerFlags bar;
    midi::clsMIDIFilePlayer player(bar);
    midi::MidiFilePlayerControl control(bar, player);
    // The program's event loop, with the player's position poll while it plays.
    const auto runUntil = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (!done() && Clock::now() < until) {
            QCoreApplication::processEvents();
            if (bar.IsPlaying())
                control.Timer1_Timer();
            std::this_thread::sleep_for(20ms);
        }
        return done();
    };
    svc.answerFile(songPath);
    control.MidiFilePlayer(0);
    ASSERT_TRUE(runUntil([&] { return noteOns(timeline).size() >= 3; }, kReportWait)) << "the file plays";

    const auto monitor = [&] {
        std::vector<std::string> lines;
        windows.managerData().MidiMessage.forEach([&](const platform::RowRef& r) {
            lines.push_back(platform::Trim(r.text(midi::MonitorField::Message)));
        });
        return lines;
    };
    const std::size_t linesBefore = monitor().size();
    const std::size_t messagesBefore = svc.messagesShown().size();
    const int unloadsBefore = windows.unloads;

    // The server stops while the list's bank goes out (paced so slowly that the stop comes
    // well inside it): its three clients of the program (input, output, Mapper) see it.
    app.active = {app.registry.Item(1), nullptr};
    program.backend.setSysexRate(500);
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        m_server->stop(0ms);
    });
    commands.mnuMIDIsend_Click(1);
    stopper.join();
    EXPECT_TRUE(runUntil([&] { return !init.MidiInOpen && !bar.IsPlaying(); }, kReportWait));
    (void)runUntil([] { return false; }, 500ms);  // time for a second notice, should one come
    const auto lines = monitor();
    ASSERT_EQ(lines.size(), linesBefore + 3)
        << "the bank queued, then one monitor line for the stop, one for the bank it cut";
    const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end());
    EXPECT_EQ(added.front(), "Long Sysex sent: length  4104 bytes") << "the command returned as it went out";
    EXPECT_EQ(std::count(added.begin(), added.end(), "JACK stopped - MIDI devices closed, working offline"), 1);
    EXPECT_EQ(std::count(added.begin(), added.end(),
                         "Long Sysex not sent completely: length  4104 bytes - JACK stopped"),
              1);
    ASSERT_EQ(svc.messagesShown().size(), messagesBefore + 1) << "one message, and no \"MIDI output failed\"";
    EXPECT_EQ(svc.messagesShown().back().title, "MIDI System Stopped");
    EXPECT_EQ(svc.messagesShown().back().text,
              "JACK has stopped, so Brevane is working offline.\r\n\r\nNothing open is lost. When JACK is running "
              "again, choose MIDI Devices to reconnect.");
    // The commands are those of working offline.
    EXPECT_FALSE(init.MidiInOpen || init.MidiOutOpen);
    EXPECT_FALSE(windows.inputCommands || windows.outputCommands);
    // Nothing open is lost: the list, the MIDI Manager, the player's file (stopped, with a
    // word) and the configured devices.
    EXPECT_EQ(app.registry.count(), 1);
    EXPECT_TRUE(windows.managerLoaded());
    EXPECT_EQ(windows.unloads, unloadsBefore);
    EXPECT_TRUE(bar.IsOpen() && bar.IsStopped());
    EXPECT_EQ(svc.statusText(2), "Stopped - MIDI Mapper gone : song");
    EXPECT_EQ(init.MidiInDeviceName(), "brevsim Out:out");
    EXPECT_EQ(init.MidiOutDeviceName(), "brevsim In:in");

    // The server starts again under the same name, with the instrument on it.
    simulator->closeStdin();
    simulator->stop(5s);
    ASSERT_TRUE(restartServer()) << fileText(work + "/jackd.log");
    simulator = startSimulator();
    ASSERT_TRUE(simulator->waitForLine("READY", kSimulatorStart)) << fileText(work + "/simulator.log");

    // The next MIDI Devices shows the devices at once and opens them; a bank then arrives.
    ScriptedSetupHost host;
    host.synthId = 1;
    host.deviceAnswers.push_back({false, -1, -1, true});  // OK on the devices offered, no detection
    init.InitialiseMIDI(true);
    EXPECT_EQ(host.deviceDialogs, 1);
    ASSERT_GT(host.shownLists.inputSelected, 0);
    EXPECT_EQ(host.shownLists.inputs[static_cast<std::size_t>(host.shownLists.inputSelected)], "brevsim Out:out");
    ASSERT_TRUE(init.MidiInOpen && init.MidiOutOpen);
    EXPECT_TRUE(windows.inputCommands && windows.outputCommands);
    commands.mnuMIDIreceive_Click(1);
    midi::testing::WaitForRequestEnd();
    EXPECT_EQ(app.registry.count(), 2);
    // The Mapper is back on the new server while the player held it: the file plays on.
    ASSERT_TRUE(connectJackPorts("BrevaneTest MIDI Mapper", "brevsim In:in"));
    control.MidiFilePlayer(1);
    EXPECT_TRUE(runUntil([&] { return noteOns(timeline).size() >= 3; }, kReportWait));
    EXPECT_EQ(svc.messagesShown().size(), messagesBefore + 1) << "nothing more to say";
    (void)player.Seq(midi::SeqAction::Close);
    svc.clear();

    // MIDI Devices: None for both devices, then the synth again. A third program's periods
    // go on, and the server, which runs, is not said to have stopped.
    std::atomic<std::int64_t> lastPeriodUs{0};
    std::atomic<std::int64_t> longestGapUs{0};
    platform::testing::JackSendingClient clock("brevane-test-clock", [&](void*, jack_nframes_t) {
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
        if (const std::int64_t last = lastPeriodUs.exchange(now); last != 0 && now - last > longestGapUs.load())
            longestGapUs.store(now - last);
    });
    ASSERT_TRUE(clock.ready());
    const auto said = [&](const std::string& line) {
        const auto lines = monitor();
        return std::count(lines.begin(), lines.end(), line);
    };
    const auto boxes = [&](const std::string& title) {
        const auto& shown = svc.messagesShown();
        return std::count_if(shown.begin(), shown.end(), [&](const auto& m) { return m.title == title; });
    };
    // OK on these entries (-1: as offered), then the event loop as long as a notice takes.
    const auto midiDevices = [&](int output, int input) {
        host.deviceAnswers.push_back({false, output, input, true});
        init.InitialiseMIDI(true);
        (void)runUntil([] { return false; }, 500ms);
        return init.MidiInOpen && init.MidiOutOpen;
    };
    const std::string stopped = "JACK stopped - MIDI devices closed, working offline";
    midi::DeviceChoiceLists lists;
    midi::EnumerateOutcome outcome{};
    init.EnumerateMidiDevices(false, outcome);
    init.FillDeviceLists(lists);
    {
        // None chosen while a file's first bank goes out (at 500 bytes a second, a piece every
        // quarter second): the synth gets the bank cut within the piece going out and ended
        // with F7h, and the cut is said after the set-up's own texts, and stands.
        const Bytes bank = platform::SimulatedDX7(0).bulkDump();
        std::ofstream(work + "/two.syx", std::ios::binary) << str(bank) + str(bank);
        svc.answerFile(work + "/two.syx");
        const std::int64_t start = nowUs();
        const auto pump = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
            const auto until = Clock::now() + limit;
            while (!done() && Clock::now() < until) {
                QCoreApplication::processEvents();
                midi::ProcessMidiInput();
                platform::eventLoop().processEvents(5);
            }
            return done();
        };
        commands.mnuMIDIsend_Click(2);
        ASSERT_TRUE(pump(
            [&] {
                const std::size_t left = program.backend.outputBytesLeft();
                return left > 0 && left + 1000 < bank.size();
            },
            kReportWait))
            << "the first bank goes out";
        const std::size_t goneBefore = bank.size() - program.backend.outputBytesLeft();
        host.deviceAnswers.push_back({false, 0, 0, true});  // None, None
        init.InitialiseMIDI(true);
        ASSERT_FALSE(init.MidiOutOpen);
        EXPECT_TRUE(pump([&] { return !commands.sendingFile(); }, kReportWait));
        (void)pump([] { return false; }, 3000ms);  // the set-up's texts have their time
        long long sent = -1;
        EXPECT_EQ(std::sscanf(svc.statusText(1).c_str(),
                              "two.syx not sent completely: the MIDI output was closed (%lld of 8208 bytes sent)",
                              &sent),
                  1)
            << svc.statusText(1);
        EXPECT_GE(sent, static_cast<long long>(goneBefore));
        EXPECT_LE(sent, static_cast<long long>(goneBefore + 128)) << "cut within the piece going out";
        std::vector<std::string> texts;
        for (const auto& st : svc.statusHistory())
            texts.push_back(st.text);
        const auto at = [&](const std::string& part) {
            return std::find_if(texts.begin(), texts.end(),
                                [&](const std::string& t) { return t.find(part) != std::string::npos; }) -
                   texts.begin();
        };
        EXPECT_LT(at("Closed OK"), at(svc.statusText(1))) << ::testing::PrintToString(texts);
        EXPECT_LT(at("Working Offline"), at(svc.statusText(1)));
        EXPECT_EQ(texts.back(), svc.statusText(1)) << "said last";
        // What reached the synth: the bank's first bytes, then F7h.
        std::vector<long long> cut;
        for (const std::string& line : readLines(timeline)) {
            std::istringstream in(line);
            long long atUs = 0;
            std::vector<std::string> bytes;
            in >> atUs;
            for (std::string b; in >> b;)
                bytes.push_back(b);
            if (atUs > start && !bytes.empty() && bytes.front() == "F0" && bytes.size() > 7)
                cut.push_back(static_cast<long long>(bytes.size()));
        }
        ASSERT_EQ(cut.size(), 1U) << "one bank began, and no other";
        EXPECT_EQ(cut[0], sent + 1) << "what went, then F7h";
    }
    for (const int synth : {0, 1}) {
        longestGapUs.store(0);
        EXPECT_EQ(midiDevices(synth * lists.outputSelected, synth * lists.inputSelected), synth == 1);
        EXPECT_LT(longestGapUs.load(), 1'000'000) << synth << ": " << fileText(work + "/jackd.log");
    }
    EXPECT_EQ(said(stopped), 1);
    EXPECT_EQ(svc.messagesShown().size(), 0U);

    // The synth's program ends and starts again with the same ports: OK connects them again
    // and says so, and a bank arrives.
    simulator->closeStdin();
    simulator->stop(5s);
    simulator = startSimulator();
    ASSERT_TRUE(simulator->waitForLine("READY", kSimulatorStart));
    const auto opened = [&] {
        return said("brevsim Out:out opened for input.") + said("brevsim In:in opened for output.");
    };
    const auto openedBefore = opened();
    EXPECT_TRUE(midiDevices(-1, -1));
    EXPECT_EQ(opened(), openedBefore + 2);
    svc.answer(MsgAnswer::Cancel);  // to "no response", should that come
    commands.mnuMIDIreceive_Click(1);
    midi::testing::WaitForRequestEnd();
    ASSERT_EQ(app.registry.count(), 3) << "the bank arrived";

    // The server stops while a file goes out, paced (at 500 bytes a second still) so that the
    // stop cuts its message: what went out before is counted.
    std::ofstream(work + "/bank.syx", std::ios::binary) << fileText(work + "/ DX Bank  1.dat");
    svc.answerFile(work + "/bank.syx");
    std::thread fileStopper([&] {
        std::this_thread::sleep_for(3s);  // after the pause that follows the first slice, inside 8 s of message
        m_server->stop(0ms);
    });
    commands.mnuMIDIsend_Click(2);
    midi::testing::WaitForFileSendEnd(commands);
    fileStopper.join();
    EXPECT_TRUE(runUntil([&] { return said(stopped) == 2; }, kReportWait));
    long long sent = -1;
    long long notSent = -1;
    for (const std::string& line : monitor()) {
        (void)std::sscanf(line.c_str(), "bank.syx not sent completely: JACK stopped (%lld of 4104 bytes sent)", &sent);
        (void)std::sscanf(line.c_str(), "Sysex slice: %lld bytes not sent - JACK stopped", &notSent);
    }
    EXPECT_GT(sent, 0) << "what reached the synth is counted";
    EXPECT_EQ(sent + notSent, 4104);
    program.backend.setSysexRate(3125);

    // The server starts again and stops at once: a send that begins before the notice is
    // handled fails without a "MIDI output failed" box.
    const auto restart = [&] {
        simulator->closeStdin();
        simulator->stop(5s);
        if (!restartServer())
            return false;
        simulator = startSimulator();
        return simulator->waitForLine("READY", kSimulatorStart) && midiDevices(-1, -1);
    };
    ASSERT_TRUE(restart());
    m_server->stop(0ms);
    for (const auto until = Clock::now() + kReportWait; !program.backend.systemGone() && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    Bytes voice(163, 0x10);
    voice.front() = 0xF0;
    voice.back() = 0xF7;
    EXPECT_EQ(midi::SendLongSysex(str(voice)), midi::TransportResult::Failed);
    EXPECT_TRUE(runUntil([&] { return said(stopped) == 3; }, kReportWait));
    EXPECT_EQ(said("Long Sysex not sent completely: length  163 bytes - JACK stopped"), 1);
    EXPECT_EQ(boxes("MIDI output"), 0);

    // The server stops while a question about a bank that came unasked is on screen: the
    // program works offline at once, not once the question is answered.
    ASSERT_TRUE(restart());
    midi::MidiManagerSlots bankSlots(windows.managerData());
    windows.managerData().setSysexSlots(&bankSlots);
    std::int32_t packed = 2;
    (void)bankSlots.AddSysex(std::string(128, '\x11'), 128, packed, "Kept");
    bankSlots.MidiSysex.moveFirst();
    int asked = 0;
    bool toldWhileAsked = false;
    LingeringQuestions question(svc, "Incoming Sysex Received", [&] {
        if (asked++ == 0) {
            m_server->stop(0ms);
            toldWhileAsked = runUntil([&] { return said(stopped) == 4; }, 10s);
        }
    });
    ASSERT_EQ(midi::SendLongSysex(midi::BuildDumpRequest(midi::kDumpBank, 0, 0, 0)), midi::TransportResult::Ok);
    EXPECT_TRUE(runUntil([&] { return asked > 0; }, kReportWait));
    EXPECT_TRUE(toldWhileAsked);
    EXPECT_EQ(boxes("MIDI System Stopped"), 3);
    windows.managerData().setSysexSlots(&windows.sysexSlots);

    simulator->closeStdin();
    simulator->stop(5s);
}


// The program as a user has it: the main window, its Receive and Send File commands and the
// MIDI Manager, on the test's server, with a sender for a synth and the simulated DX7 on the
// program's output. A bank asked for while a dialog the user opened meanwhile is up arrives
// and opens with the dialog still open: nothing holds the wait. A file sent while such a
// dialog is up goes on too, its slices at their time; Escape in the main window ends a file
// send once the slice going out has gone, and says how much went; eight files of random
// bytes sent one after the other with F8 each end and say what went. Then a synth that
// keeps a dump coming and never sends its end: the wait goes on past its time-out, the
// status bar saying so (and again after a file opened meanwhile wrote its own text), until
// Escape in the main window ends it, until Midi Input On (Ctrl+I) switches the input off,
// until a minute past the time-out on the program's clock, and until the exit ends it,
// together with a file going out, and then asks its own questions. What came is kept as a
// damaged dump and said so each time; the rest of the dump, still coming, is passed over.
// Ctrl+I before any byte came ends the wait with nothing said and nothing asked.
TEST_F(MidiOverJack, NoDialogHoldsAReceiveAndEscapeTheExitOrAMinutePastItsTimeEndsIt)
{
    Watchdog watchdog(kWatchdog);
    std::string why;
    if (!startServer(256, why))
        GTEST_SKIP() << why;
    int argc = 1;
    char programName[] = "test_midi_jack";
    char* argv[] = {programName, nullptr};
    QApplication application(argc, argv);

    // 256 frames at 48 kHz: a period is 5.3 ms. A bank at cable speed after 0.9 s; then,
    // four times, the start of a bank in 16-byte events 107 ms apart, whose end never
    // comes: 600 bytes (4 s) twice, 2,000 bytes (13 s, long enough for a wait on the
    // test's clock), and 2,000 bytes (beside a file send's slices).
    using Step = ScriptedJackSender::Step;
    const Bytes bank = platform::SimulatedDX7(0).bulkDump();
    const Bytes endless(bank.begin(), bank.begin() + 2000);
    std::vector<Step> script = {{Step::Kind::Idle, {}, {}, 0, 169},
                                {Step::Kind::Trickle, {}, bank, 50, 3},
                                {Step::Kind::Pause, {}, {}}};
    for (const std::size_t bytes : {600, 600, 2000, 2000}) {
        script.push_back({Step::Kind::Trickle, {}, Bytes(endless.begin(), endless.begin() + bytes), 16, 20});
        script.push_back({Step::Kind::Pause, {}, {}});
    }
    ScriptedJackSender sender(std::move(script));
    ASSERT_TRUE(sender.ready());

    // The simulated DX7, on the program's output once it has started.
    const std::string timeline = m_work + "/timeline.txt";
    Child simulator(BREVANE_SIMDX7,
                    {"--name", "brevsim", "--report", m_work + "/received.txt", "--lifetime", "110", "--timeline",
                     timeline},
                    true, m_work + "/simulator.log");
    ASSERT_TRUE(simulator.waitForLine("READY", kSimulatorStart)) << fileText(m_work + "/simulator.log");

    const std::string program = m_work + "/program/";
    const std::string data = m_work + "/data/";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(data);
    std::ofstream(program + "Brevane.ini", std::ios::binary)
        << "[StartUp]\r\nShowSplash=False\r\nSynthID=1\r\n[Recent Files]\r\n[MIDI]\r\n"
           "MidiInDeviceName=brevane-test-sender:out\r\n"
           "MidiOutDeviceName=BrevaneTest MIDI Mapper\r\n";
    platform::testing::ScriptedServices ui;
    shell::QtEventLoop windows;
    platform::installEventLoop(&windows);
    shell::StartupOptions options;
    options.paths.programFolder = program;
    options.paths.settingsFile = program + "Brevane.ini";
    options.paths.dataBaseFolder = data;
    options.commandLine = shell::CommandLineSwitch::SkipDetection;
    options.splashMs = 0;
    options.makeVoiceLists = [](shell::frmStartup& main) { return std::make_unique<shell::VoiceLists>(main); };
    options.makeMidiSetup = [] {
        auto setup = std::make_unique<shell::MidiInitSetup>(std::make_unique<platform::JackMidiBackend>("BrevaneTest"));
        setup->setSetupHost(std::make_unique<ScriptedSetupHost>());
        return setup;
    };
    shell::frmStartup main(std::move(options));
    main.show();
    ASSERT_TRUE(main.Form_Load());
    ASSERT_TRUE(main.objMIDIInit().MidiInOpen() && main.objMIDIInit().MidiOutOpen());
    auto* midiWindows = dynamic_cast<shell::MidiInitSetup&>(main.objMIDIInit()).midiWindows();
    ASSERT_NE(midiWindows, nullptr);
    midi::MidiManagerSlots& bankSlots = midiWindows->banks();
    QAction* receiveBank = main.action(shell::CommandId::MidiReceiveBank);
    QAction* sendFile = main.action(shell::CommandId::MidiSendFile);
    ASSERT_TRUE(connectJackPorts("BrevaneTest MIDI Mapper", "brevsim In:in"));
    main.activateWindow();

    const auto lines = [] {
        std::vector<std::string> all;
        midi::windows().managerData().MidiMessage.forEach(
            [&](const platform::RowRef& r) { all.push_back(platform::Trim(r.text(midi::MonitorField::Message))); });
        return all;
    };
    // The program's event loop; on the test's clock, whose milliseconds pass only as the
    // program waits, a wait takes at least as long as it would on the real one.
    int waitMs = 5;  // how long the program may wait in each turn of its event loop
    const auto pumpUntil = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done() && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            platform::eventLoop().processEvents(waitMs);
            if (&platform::eventLoop() == &ui)
                std::this_thread::sleep_for(1ms);
        }
        return done();
    };
    const std::string stillArriving = "Sysex data still arriving - press Esc to stop receiving";
    const auto statusShown = [&](const std::string& text) {
        return std::any_of(ui.statusHistory().begin(), ui.statusHistory().end(),
                           [&](const platform::testing::RecordedStatus& s) { return s.text == text; });
    };
    // While a file goes out the wait's text comes first, then " | " and the send's.
    const auto statusBegun = [&](const std::string& text) {
        return std::any_of(ui.statusHistory().begin(), ui.statusHistory().end(),
                           [&](const platform::testing::RecordedStatus& s) { return s.text.rfind(text, 0) == 0; });
    };
    // The sender's endless dump: asked for, and said to be arriving past the time-out.
    const auto askForAnEndlessDump = [&] {
        ui.clear();
        receiveBank->trigger();
        EXPECT_TRUE(midi::RequestSequenceActive()) << "the command has returned while the request waits";
        sender.go();
        return pumpUntil([&] { return statusBegun(stillArriving); }, 10s);
    };
    // A file of n banks in the data folder; the banks the simulator had whole since a time.
    const auto bankFile = [&](const std::string& name, int n) {
        std::ofstream out(data + name, std::ios::binary);
        for (int i = 0; i < n; ++i)
            out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        return data + name;
    };
    const auto banksSince = [&](std::int64_t us) {
        const std::vector<std::int64_t> all = bankArrivals(timeline);
        return std::vector<std::int64_t>(std::upper_bound(all.begin(), all.end(), us), all.end());
    };
    // What the user was told of the dump that was ended, and what was kept of it.
    const auto keptAsDamaged = [&](std::int32_t slotsBefore, std::size_t sent) {
        ASSERT_FALSE(ui.messagesShown().empty());
        const platform::testing::RecordedMessage& told = ui.messagesShown().front();
        EXPECT_EQ(told.title, "Damaged Dump Received");
        EXPECT_EQ(told.text.rfind("The dump received is incomplete (", 0), 0U) << told.text;
        ASSERT_EQ(bankSlots.UsedBankCount(), slotsBefore + 1);
        bankSlots.MidiSysex.setAbsolutePosition(slotsBefore + 1);
        EXPECT_EQ(platform::Trim(bankSlots.MidiSysex.text(midi::SlotField::Name)), "Damaged Bank");
        const std::string kept = bankSlots.MidiSysex.text(midi::SlotField::Data);
        EXPECT_GE(kept.size(), 16U);
        EXPECT_LT(kept.size(), sent) << "ended while its bytes were still coming";
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), endless.begin(),
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
        EXPECT_NE(told.text.find(" of 4104 bytes)"), std::string::npos);
    };

    {
        SCOPED_TRACE("a bank while a dialog the user opened is up");
        bool listOpenedWithTheDialogUp = false;
        bool dialogShown = false;
        receiveBank->trigger();
        EXPECT_TRUE(midi::RequestSequenceActive());
        sender.go();
        QTimer::singleShot(300, &main, [&] {
            QDialog dialog(&main);
            dialog.setModal(true);
            QTimer::singleShot(6000, &dialog, [&] {
                listOpenedWithTheDialogUp = main.colVoiceLists().openListCount() == 1;
                dialog.accept();
            });
            dialogShown = true;
            dialog.exec();
        });
        EXPECT_TRUE(pumpUntil([&] { return dialogShown && !midi::RequestSequenceActive() &&
                                           QApplication::activeModalWidget() == nullptr; },
                              20s));
        EXPECT_TRUE(listOpenedWithTheDialogUp);
        EXPECT_TRUE(ui.messagesShown().empty());
        ASSERT_EQ(main.colVoiceLists().openListCount(), 1);
        ASSERT_TRUE(pumpUntil([&] { return sender.stopped(); }, 10s));
    }
    {
        // Two banks: four slices, the first bank whole with the second, the second with the
        // third; a second apart.
        SCOPED_TRACE("a file sent while a dialog the user opened is up");
        const std::int64_t start = nowUs();
        std::int64_t openedUs = 0;
        std::int64_t closedUs = 0;
        ui.answerFile(bankFile("two.syx", 2));
        sendFile->trigger();
        QTimer::singleShot(300, &main, [&] {
            QDialog dialog(&main);
            dialog.setModal(true);
            QTimer::singleShot(3000, &dialog, [&] {
                closedUs = nowUs();
                dialog.accept();
            });
            openedUs = nowUs();
            dialog.exec();
        });
        EXPECT_TRUE(pumpUntil([&] { return closedUs != 0 && statusShown("two.syx sent to Midi ( 8208) bytes"); }, 20s));
        const std::vector<std::int64_t> banks = banksSince(start);
        ASSERT_EQ(banks.size(), 2U);
        EXPECT_GT(banks[0], openedUs);
        EXPECT_LT(banks[0], closedUs) << "the first bank went while the dialog was open";
        EXPECT_TRUE(ui.messagesShown().empty());
    }
    {
        // The MIDI Manager sends a slot of 30,000 bytes, 9.6 s at the wire speed; a dialog
        // asked for a second in shows while it goes out, and the message arrives, whole,
        // while the dialog is up.
        SCOPED_TRACE("a dialog opened while a 30,000-byte message goes out");
        std::string huge = "\xF0\x43\x00\x7E";
        for (std::size_t i = huge.size(); i + 1 < 30000; ++i)
            huge += static_cast<char>(i & 0x3F);
        huge += '\xF7';
        std::int32_t raw = -3;
        ASSERT_TRUE(bankSlots.AddSysex(huge, static_cast<std::int32_t>(huge.size()), raw, "Huge"));
        bankSlots.MidiSysex.setAbsolutePosition(bankSlots.UsedBankCount());
        const std::int64_t start = nowUs();
        const auto hugeArrived = [&] {
            for (const std::string& line : readLines(timeline)) {
                if (line.size() < 30000 * 3)
                    continue;
                std::istringstream in(line);
                long long at = 0;
                in >> at;
                if (at > start)
                    return true;
            }
            return false;
        };
        ui.answer(MsgAnswer::Ok);  // "Your sysex may not be recognised by your synth. Proceed anyway ?"
        (void)bankSlots.SendSysex();
        bool shown = false;
        bool arrivedBeforeShown = true;
        bool arrivedWhileShown = false;
        QTimer::singleShot(1000, &main, [&] {
            QDialog dialog(&main);
            dialog.setModal(true);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
                if (!shown) {
                    shown = dialog.isVisible();
                    arrivedBeforeShown = hugeArrived();
                } else if (hugeArrived() || nowUs() - start > 20'000'000) {
                    arrivedWhileShown = hugeArrived();
                    dialog.accept();
                }
            });
            poll.start(50);
            dialog.exec();
        });
        EXPECT_TRUE(pumpUntil([&] { return shown && QApplication::activeModalWidget() == nullptr; }, 25s));
        EXPECT_FALSE(arrivedBeforeShown) << "the dialog showed while the message went out";
        EXPECT_TRUE(arrivedWhileShown) << "and the message went on under it";
    }
    {
        SCOPED_TRACE("Escape in the main window during a file send");
        ui.clear();
        const std::int64_t start = nowUs();
        const std::size_t linesBefore = lines().size();
        ui.answerFile(data + "two.syx");
        sendFile->trigger();
        ASSERT_TRUE(pumpUntil(
            [&] {
                return banksSince(start).size() == 1 &&
                       statusShown("Please wait - sending two.syx to Midi 4 kb sent out of 8 kb - press Esc to stop "
                                   "sending");
            },
            10s))
            << "the second slice has gone, with the first bank";
        const auto intoThePause = Clock::now() + 300ms;
        (void)pumpUntil([&] { return Clock::now() >= intoThePause; }, 1s);
        QTest::keyClick(&main, Qt::Key_Escape);
        const std::string said = "two.syx not sent completely: stopped with Esc (4104 of 8208 bytes sent)";
        EXPECT_EQ(ui.statusText(1), said) << "ended at once";
        pumpUntil([] { return false; }, 3s);
        EXPECT_EQ(banksSince(start).size(), 1U) << "nothing more went";
        EXPECT_EQ(ui.statusText(1), said);
        // Said once; the monitor says nothing else of the send but that the bank went.
        const std::vector<std::string> all = lines();
        const std::vector<std::string> added(all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end());
        EXPECT_EQ(std::count(added.begin(), added.end(), said), 1);
        for (const std::string& line : added)
            EXPECT_TRUE(line == said || line == "Midi output completed OK") << line;
    }
    {
        // Eight files of random bytes, 12,288 each (short messages, bytes that form none, now
        // and then a System Exclusive message), each sent with F8 once the last has ended:
        // each ends, whole and counted, and the next F8 is taken. The program's clock runs
        // fast through the pauses.
        SCOPED_TRACE("eight files of random bytes");
        std::mt19937 random(12288);
        platform::installEventLoop(&ui);
        ui.setTick(50);
        for (int n = 1; n <= 8; ++n) {
            const std::string name = "r" + std::to_string(n) + ".syx";
            SCOPED_TRACE(name);
            std::string bytes(12288, '\0');
            for (char& b : bytes)
                b = static_cast<char>(random() & 0xFF);
            std::ofstream(data + name, std::ios::binary) << bytes;
            ui.clear();
            ui.answerFile(data + name);
            main.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
            QTest::keyClick(&main, Qt::Key_F8);
            EXPECT_EQ(ui.fileDialogsShown().size(), 1U) << "F8 was taken";
            ASSERT_TRUE(pumpUntil([&] { return statusBegun(name + " sent to Midi ("); }, 30s))
                << ::testing::PrintToString(ui.statusText(1));
            long long sent = -1;
            long long notSent = -1;
            for (const auto& st : ui.statusHistory())
                (void)std::sscanf(st.text.c_str(), (name + " sent to Midi ( %lld) bytes - %lld").c_str(), &sent,
                                  &notSent);
            EXPECT_GT(sent, 0);
            EXPECT_EQ(sent + notSent, 12288);
            EXPECT_TRUE(ui.messagesShown().empty());
        }
        ui.setTick(1);
        platform::installEventLoop(&windows);
    }
    {
        SCOPED_TRACE("Escape in the main window");
        const std::int32_t before = bankSlots.UsedBankCount();
        const std::size_t linesBefore = lines().size();
        ASSERT_TRUE(askForAnEndlessDump());
        QTest::keyClick(&main, Qt::Key_Escape);
        EXPECT_FALSE(midi::RequestSequenceActive()) << "ended at once";
        keptAsDamaged(before, 600);
        EXPECT_EQ(ui.messagesShown().size(), 1U) << "no question about a missing response";
        EXPECT_EQ(main.colVoiceLists().openListCount(), 1);
        // The rest of the dump is passed over: nothing of it reads as messages of its own.
        ASSERT_TRUE(pumpUntil([&] { return sender.stopped(); }, 20s));
        pumpUntil([] { return false; }, 1s);
        const std::vector<std::string> all = lines();
        for (std::size_t i = linesBefore; i < all.size(); ++i)
            EXPECT_EQ(all[i].rfind("Bad MIDI Message", 0), std::string::npos) << all[i];
    }
    const auto inputOnOff = [&] {
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);
    };
    const auto timeoutLine = [&] {
        const std::vector<std::string> all = lines();
        return std::find(all.begin(), all.end(), "Timeout - no data received") != all.end();
    };
    {
        SCOPED_TRACE("Midi Input On switched off while the dump arrives");
        const std::int32_t before = bankSlots.UsedBankCount();
        ASSERT_TRUE(askForAnEndlessDump());
        inputOnOff();
        EXPECT_FALSE(midi::RequestSequenceActive()) << "ended at once";
        EXPECT_FALSE(main.action(shell::CommandId::MidiInputOn)->isChecked());
        keptAsDamaged(before, 600);
        EXPECT_EQ(ui.messagesShown().size(), 1U) << "no 'No response' question";
        EXPECT_FALSE(timeoutLine());
        inputOnOff();
        ASSERT_TRUE(main.action(shell::CommandId::MidiInputOn)->isChecked());
        ASSERT_TRUE(pumpUntil([&] { return sender.stopped(); }, 20s));
    }
    {
        SCOPED_TRACE("Midi Input On switched off before any byte came");
        ui.clear();
        const std::int32_t before = bankSlots.UsedBankCount();
        receiveBank->trigger();
        ASSERT_TRUE(pumpUntil([&] { return ui.statusText(1).find("secs. left") != std::string::npos; }, 5s));
        inputOnOff();
        EXPECT_FALSE(midi::RequestSequenceActive()) << "ended at once";
        EXPECT_TRUE(ui.messagesShown().empty()) << "nothing to say, and nothing could answer a question";
        EXPECT_EQ(bankSlots.UsedBankCount(), before);
        EXPECT_FALSE(timeoutLine());
        EXPECT_TRUE(statusShown("MIDI input stopped"));
        inputOnOff();
    }
    {
        SCOPED_TRACE("a minute past the time-out, on the program's clock");
        platform::installEventLoop(&ui);
        const std::int32_t before = bankSlots.UsedBankCount();
        const std::int64_t start = ui.nowMs();
        ASSERT_TRUE(askForAnEndlessDump());
        // The program's clock now runs fast: a minute passes while the sender is still at it.
        ui.setTick(500);
        waitMs = 500;
        // A file opened meanwhile writes its own texts and clears the panel; the wait's text
        // comes back at its next turn or the one after.
        const std::string file = data + "opened meanwhile.syx";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                    static_cast<std::streamsize>(bank.size()));
        ui.answerFile(file);
        main.action(shell::CommandId::FileOpen)->trigger();
        EXPECT_NE(ui.statusText(1), stillArriving);
        for (int turn = 0; turn < 2 && ui.statusText(1) != stillArriving; ++turn)
            ui.processEvents(waitMs);
        EXPECT_EQ(ui.statusText(1), stillArriving);
        EXPECT_TRUE(pumpUntil([] { return !midi::RequestSequenceActive(); }, 30s));
        ui.setTick(1);
        waitMs = 5;
        EXPECT_FALSE(sender.stopped()) << "the dump was still coming when the wait ended";
        EXPECT_GE(ui.nowMs() - start, 2000 + 60000);
        EXPECT_LT(ui.nowMs() - start, 2000 + 60000 + 5000);
        keptAsDamaged(before, 2000);
        EXPECT_EQ(ui.messagesShown().size(), 1U);
        platform::installEventLoop(&windows);
        ASSERT_TRUE(pumpUntil([&] { return sender.stopped(); }, 20s));
    }
    {
        // Ten banks, 25 s at cable speed with their pauses: the exit comes a few seconds in,
        // asks its questions while the file goes on, and once it is sure ends the send within
        // the piece going out. Three banks sent from the MIDI Manager meanwhile go on while
        // a window says so, until its Stop ends them with F7h and the program.
        SCOPED_TRACE("the exit, while a file goes out and a Receive waits");
        // A bank in the next free slot, as if the synth had sent it.
        bankSlots.MidiSysex.setAbsolutePosition(bankSlots.UsedBankCount() + 1);
        (void)midi::KeepUnrequestedSysex(std::string(bank.begin(), bank.end()), 0);
        const std::int32_t before = bankSlots.UsedBankCount();
        const std::int64_t start = nowUs();
        ui.answerFile(bankFile("ten.syx", 10));
        sendFile->trigger();
        ASSERT_TRUE(askForAnEndlessDump());
        ui.answer(MsgAnswer::Ok);  // the damaged dump
        const std::string cut = "ten.syx not sent completely: stopped by Exit (";
        const auto saidCut = [&] {
            std::vector<std::string> said;
            for (const std::string& line : lines())
                if (line.rfind(cut, 0) == 0)
                    said.push_back(line);
            return said;
        };
        std::size_t saidBeforeTheQuestion = 0;
        bool sendingAtTheQuestion = false;
        std::size_t slotBytes = 0;
        LingeringQuestions saveFile(
            ui, "Save File",
            [&] {
                saidBeforeTheQuestion += saidCut().size();
                sendingAtTheQuestion = !midi::FileSendText().empty();
                // A slot holding a bank.
                for (std::int32_t slot = 1; slot <= bankSlots.UsedBankCount() && slotBytes != 4096; ++slot) {
                    bankSlots.MidiSysex.setAbsolutePosition(slot);
                    slotBytes = bankSlots.MidiSysex.text(midi::SlotField::Data).size();
                }
                for (int i = 0; i < 3; ++i)
                    (void)bankSlots.SendSysex();
            },
            MsgAnswer::No);  // the received bank is not saved
        std::string noticeSaid;
        std::optional<Clock::time_point> noticeSeen;
        bool stopped = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* notice = qobject_cast<shell::ExitSendNotice*>(QApplication::activeModalWidget());
            if (notice == nullptr || stopped) {
                return;
            } else if (!noticeSeen) {
                noticeSeen = Clock::now();
                noticeSaid = notice->leftText().toStdString();
            } else if (Clock::now() - *noticeSeen >= 400ms) {
                stopped = true;
                QTest::mouseClick(notice->stopButton(), Qt::LeftButton);
            }
        });
        watch.start(20);
        EXPECT_TRUE(main.close());
        watch.stop();
        ASSERT_EQ(slotBytes, 4096U) << "a slot holds a bank";
        EXPECT_TRUE(stopped);
        long long leftShown = 0;
        EXPECT_EQ(std::sscanf(noticeSaid.c_str(), "%lld bytes left to send", &leftShown), 1) << noticeSaid;
        EXPECT_GT(leftShown, 2 * 4104) << noticeSaid;
        EXPECT_LE(leftShown, 3 * 4104) << noticeSaid;
        EXPECT_FALSE(midi::RequestSequenceActive());
        keptAsDamaged(before, 2000);
        EXPECT_EQ(ui.messagesShown().size(), 1U);
        EXPECT_EQ(saidBeforeTheQuestion, 0U);
        EXPECT_TRUE(sendingAtTheQuestion) << "the send went on while the exit asked";
        const std::vector<std::string> said = saidCut();
        ASSERT_EQ(said.size(), 1U) << "said once, once the exit was sure";
        long long sent = -1;
        EXPECT_EQ(std::sscanf(said[0].c_str(), "ten.syx not sent completely: stopped by Exit (%lld of 41040 bytes sent)",
                              &sent),
                  1)
            << said[0];
        EXPECT_EQ(main.colVoiceLists().openListCount(), 0);
        pumpUntil([] { return false; }, 3s);
        EXPECT_LT(sent, 41040);
        // What reached the synth: whole banks, and of the bank the exit cut, what went before
        // the F7h that ended it; then of the Manager's banks, the one Stop cut, ended so.
        std::int64_t arrived = 0;
        std::vector<std::string> afterTheFile;
        for (const auto& line : readLines(timeline)) {
            std::istringstream in(line);
            long long at = 0;
            std::string first;
            if (!(in >> at >> first) || at <= start || first != "F0")
                continue;
            std::vector<std::string> bytes{first};
            for (std::string b; in >> b;)
                bytes.push_back(b);
            if (bytes.size() <= 5)  // the Receive's request
                continue;
            if (arrived % 4104 != 0)
                afterTheFile.push_back(std::to_string(bytes.size()) + " bytes ending " + bytes.back());
            else
                arrived += bytes.size() == 4104 ? 4104 : static_cast<std::int64_t>(bytes.size()) - 1;
        }
        EXPECT_EQ(arrived, sent) << "counted as the synth got it";
        ASSERT_EQ(afterTheFile.size(), 1U) << "nothing after the bank Stop cut";
        EXPECT_NE(afterTheFile[0], "4104 bytes ending F7");
        EXPECT_EQ(afterTheFile[0].substr(afterTheFile[0].size() - 9), "ending F7") << afterTheFile[0];
        EXPECT_NE(sent % 4104, 0) << "cut inside a bank, not at its end";
    }
    EXPECT_TRUE(statusBegun(stillArriving));
    platform::installEventLoop(nullptr);
}
