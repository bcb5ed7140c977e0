// Brevane - the main window's view of the program's clsMIDIInit.
#include "midiui/MidiInitSetup.h"

#include "midi/MidiSetupHost.h"
#include "midi/MidiWindows.h"
#include "midi/clsMIDIInit.h"
#include "midi/modMidiInput.h"
#include "midi/modMidiOutput.h"
#include "midiui/QtMidiSetupHost.h"
#include "midiui/QtMidiWindows.h"
#include "platform/StatusHelpers.h"
#include "platform/midi/MidiBackend.h"
#include "shell/frmStartup.h"

namespace shell {

namespace {
constexpr const char* kOfflineText = "No MIDI Devices found - working off-line";
}

// Makes its own settings object without a backend and installs it as midi::objMIDIInit(); m_init
// refers to it, and the destructor takes it out again.
MidiInitSetup::MidiInitSetup() : m_own(std::make_unique<midi::clsMIDIInit>(nullptr)), m_init(*m_own)
{
    midi::installMIDIInit(m_own.get());
}

// m_backend is declared before m_own, so it is already set when m_own is given its pointer, and it
// is destroyed after m_own.
MidiInitSetup::MidiInitSetup(std::unique_ptr<platform::MidiBackend> backend)
    : m_backend(std::move(backend)),
      m_own(std::make_unique<midi::clsMIDIInit>(m_backend.get())),
      m_init(*m_own)
{
    midi::installMIDIInit(m_own.get());
}

// Borrowed object: m_own stays null, so this object installs nothing for it, and the destructor
// neither closes its ports nor uninstalls it.
MidiInitSetup::MidiInitSetup(midi::clsMIDIInit& init) : m_init(init) {}

MidiInitSetup::~MidiInitSetup()
{
    // Ports still open go before the device layer and the windows do.
    if (m_own && (m_own->MidiInOpen || m_own->MidiOutOpen))
        midi::CloseMidiDevices(true, true);
    // Each global is cleared only while it still points at this object's own instance, so one
    // installed later by someone else stays in place.
    if (m_windows && &midi::windows() == m_windows.get())
        midi::installMidiWindows(nullptr);
    if (m_host && &midi::setupHost() == m_host.get())
        midi::installSetupHost(nullptr);
    if (m_own && &midi::objMIDIInit() == m_own.get())
        midi::installMIDIInit(nullptr);
}

// Only the first call has any effect. A host given through setSetupHost is kept. In headless mode
// with no such host, m_host stays null and no setup host is installed.
void MidiInitSetup::attachMainWindow(frmStartup& main)
{
    if (m_windows)
        return;
    m_windows = std::make_unique<QtMidiWindows>(main);
    midi::installMidiWindows(m_windows.get());
    if (!m_host && !m_headlessSetup)
        m_host = std::make_unique<QtMidiSetupHost>(main);
    if (m_host)
        midi::installSetupHost(m_host.get());
}

bool MidiInitSetup::available() const { return m_init.backend() != nullptr; }

void MidiInitSetup::InitialiseMIDI(bool showDeviceDialog, CommandLineSwitch commandLine)
{
    // Start-up is judged by the object not yet having read its command line. On later calls the
    // argument and the callback mode are left as they are.
    const bool startUp = !m_init.CommandLineRead;
    if (startUp) {
        midi::setCallbackFunctionMode(false);
        // The switch's value becomes a one-character argument, and None becomes an empty string.
        m_init.CommandLineArgument =
            commandLine == CommandLineSwitch::None ? std::string() : std::string(1, static_cast<char>(commandLine));
    }
    m_init.InitialiseMIDI(showDeviceDialog);
    // At start-up the reason for working off-line stays in the status bar.
    if (startUp && !m_init.MidiInOpen && !m_init.MidiOutOpen)
        announceOffline(commandLine);
}

bool MidiInitSetup::setupRunning() const { return m_init.SetupRunning; }

bool MidiInitSetup::requestWaiting() const { return midi::RequestSequenceActive(); }

bool MidiInitSetup::endRequestWait(bool exiting)
{
    return midi::EndDumpWait(exiting ? midi::WaitEnd::ByExit : midi::WaitEnd::ByUser);
}

// With the windows attached, input counts as running only when the user has not stopped it and the
// port is open. Without them, an open port is enough.
bool MidiInitSetup::inputRunning() const { return m_windows ? m_windows->inputRunning() && m_init.MidiInOpen : m_init.MidiInOpen; }

bool MidiInitSetup::managerShown() const { return m_windows && m_windows->managerShown(); }

// Returns false without windows and for any index other than 0 (toggle input) or 1 (show or hide
// the manager); the status bar then tells nothing.
bool MidiInitSetup::optionsCommand(int index)
{
    if (!m_windows)
        return false;
    switch (index) {
    case 0:
        // With no input handle there is nothing to start or stop, yet the command counts as
        // handled.
        if (midi::InputHandle() == 0)
            return true;
        if (m_windows->inputRunning()) {
            // A Receive waiting for its answer ends first, as Escape ends it, while what has
            // come of the answer can still be ended and kept: with the input off nothing more
            // comes, and neither answer to its questions could succeed.
            (void)midi::EndDumpWait(midi::WaitEnd::ByUser);
            midi::StopMidiInput();
            m_windows->setInputRunning(false);
            platform::ShowStatusMessage("MIDI input stopped", 2000, 0);
        } else {
            midi::StartMidiInput();
            m_windows->setInputRunning(true);
            platform::ShowStatusMessage("MIDI input started", 2000, 0);
        }
        return true;
    case 1:
        if (m_windows->managerShown())
            m_windows->hideManager();
        else
            m_windows->showManager();
        return true;
    default: return false;
    }
}

std::string MidiInitSetup::MidiInDeviceName() const { return m_init.MidiInDeviceName(); }

bool MidiInitSetup::setMidiInDeviceName(const std::string& name)
{
    // These setters are taken as always accepted, so they report true without reading the value
    // back.
    m_init.setMidiInDeviceName(name);
    return true;
}

std::string MidiInitSetup::MidiOutDeviceName() const { return m_init.MidiOutDeviceName(); }

bool MidiInitSetup::setMidiOutDeviceName(const std::string& name)
{
    m_init.setMidiOutDeviceName(name);
    return true;
}

// The object refuses a value by keeping its old one (after its own message).
std::int32_t MidiInitSetup::MIDIInChannel() const { return m_init.MIDIInChannel(); }

// The value is read back after setting: if the object refuses 0 and keeps 5, then 5 != 0 and the
// call returns false.
bool MidiInitSetup::setMIDIInChannel(std::int32_t channel)
{
    m_init.setMIDIInChannel(channel);
    return m_init.MIDIInChannel() == channel;
}

std::int32_t MidiInitSetup::MIDIOutChannel() const { return m_init.MIDIOutChannel(); }

bool MidiInitSetup::setMIDIOutChannel(std::int32_t channel)
{
    m_init.setMIDIOutChannel(channel);
    return m_init.MIDIOutChannel() == channel;
}

std::int32_t MidiInitSetup::MIDIDeviceNumber() const { return m_init.MIDIDeviceNumber(); }

bool MidiInitSetup::setMIDIDeviceNumber(std::int32_t number)
{
    m_init.setMIDIDeviceNumber(number);
    return m_init.MIDIDeviceNumber() == number;
}

bool MidiInitSetup::SendToB() const { return m_init.SendToB(); }

bool MidiInitSetup::setSendToB(bool b)
{
    m_init.setSendToB(b);
    return true;
}

bool MidiInitSetup::GetFromB() const { return m_init.GetFromB(); }

bool MidiInitSetup::setGetFromB(bool b)
{
    m_init.setGetFromB(b);
    return true;
}

std::int32_t MidiInitSetup::MIDITimeout() const { return m_init.MIDITimeout(); }

bool MidiInitSetup::setMIDITimeout(std::int32_t ms)
{
    m_init.setMIDITimeout(ms);
    return true;
}

bool MidiInitSetup::SkipMIDIInit() const { return m_init.SkipMIDIInit(); }

bool MidiInitSetup::setSkipMIDIInit(bool skip)
{
    m_init.setSkipMIDIInit(skip);
    return true;
}

bool MidiInitSetup::MidiInOpen() const { return m_init.MidiInOpen; }

bool MidiInitSetup::MidiOutOpen() const { return m_init.MidiOutOpen; }

void MidiInitSetup::CloseMidiDevices(bool input, bool output) { midi::CloseMidiDevices(input, output); }

std::size_t MidiInitSetup::outputBytesLeft() const
{
    platform::MidiBackend* backend = m_init.backend();
    // Reports 0 when there is no backend or the output port is closed, so callers waiting for the
    // output to drain do not wait on a closed port.
    return backend != nullptr && m_init.MidiOutOpen ? backend->outputBytesLeft() : 0;
}

void MidiInitSetup::endAllOutput()
{
    // Cancels only through an open output port of an existing backend; otherwise nothing happens.
    if (platform::MidiBackend* backend = m_init.backend(); backend != nullptr && m_init.MidiOutOpen)
        backend->cancelAllOutput();
}

void MidiInitSetup::announceOffline(CommandLineSwitch commandLine)
{
    bool devices = false;
    // With WorkOffline the devices are not looked at, so the off-line text always shows. Otherwise
    // the backend refreshes its device lists before they are counted.
    if (platform::MidiBackend* backend = m_init.backend(); backend && commandLine != CommandLineSwitch::WorkOffline) {
        backend->refreshDevices();
        devices = backend->inputCount() > 0 || backend->outputCount() > 0;
    }
    // The text shows only when neither an input nor an output device was found, or when no devices
    // were looked at.
    if (!devices)
        platform::ShowStatusMessage(kOfflineText, 0, 1);
}

}  // namespace shell
