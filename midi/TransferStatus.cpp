// Brevane - the status bar's text while a dump request waits and a file goes out together.
#include "midi/TransferStatus.h"

#include "platform/StatusHelpers.h"

namespace midi {
namespace {

std::string g_sendText;
std::string g_waitText;

void show()
{
    std::string text = g_waitText;
    if (!text.empty() && !g_sendText.empty())
        text += kTransferTextSeparator;
    text += g_sendText;
    platform::ShowStatusMessage(text);
}

}  // namespace

void ShowFileSendText(const std::string& text)
{
    g_sendText = text;
    show();
}

void EndFileSendText() { g_sendText.clear(); }

void ShowRequestWaitText(const std::string& text)
{
    g_waitText = text;
    show();
}

void EndRequestWaitText()
{
    g_waitText.clear();
    show();
}

const std::string& FileSendText() { return g_sendText; }

void ForgetTransferTexts()
{
    g_sendText.clear();
    g_waitText.clear();
}

}  // namespace midi
