// Brevane - the status bar's text while a dump request waits and a file goes out together.
#include "midi/TransferStatus.h"

#include "platform/StatusHelpers.h"

namespace midi {
namespace {

std::string g_sendText;
std::string g_sendBrief;
std::string g_waitText;

void show()
{
    std::string text = g_waitText;
    if (text.empty())
        text = g_sendText;
    else if (!g_sendText.empty())
        text += std::string(kTransferTextSeparator) + g_sendBrief;
    platform::ShowStatusMessage(text);
}

}  // namespace

void ShowFileSendText(const std::string& text, const std::string& brief)
{
    g_sendText = text;
    g_sendBrief = brief;
    show();
}

void EndFileSendText()
{
    g_sendText.clear();
    g_sendBrief.clear();
}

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
    g_sendBrief.clear();
    g_waitText.clear();
}

}  // namespace midi
