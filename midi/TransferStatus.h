// Brevane - the status bar's text while a dump request waits and a file goes out together.
//
// A file send writes its progress after each slice and while a long message goes out; a
// dump request's wait rewrites its countdown each tenth of a second. Each keeps its
// standing text here and panel 1 shows both, the wait's first (Escape ends the wait
// first), so that neither hides the other; when one ends, the other's text stands again.
// Beside a wait the send says only its brief text, which begins with the key that stops
// it: at the main window's first width the panel holds the wait's longest text and that.
#pragma once

#include <string>
#include <string_view>

namespace midi {

// Between the wait's text and the file send's.
inline constexpr std::string_view kTransferTextSeparator = " | ";

// The file send's progress: kept, and shown, or its brief form after the wait's text when
// a wait runs.
void ShowFileSendText(const std::string& text, const std::string& brief);
// The file send has ended: its text is forgotten, the panel left as it is (the send says
// how it ended itself).
void EndFileSendText();
// The wait's own text (its countdown, its notices): kept, and shown before the file
// send's progress when a file goes out.
void ShowRequestWaitText(const std::string& text);
// The wait has ended: the panel shows the file send's progress again, or is cleared.
void EndRequestWaitText();
// The file send's progress as it stands; "" when no file goes out.
[[nodiscard]] const std::string& FileSendText();
// Both texts forgotten, the panel left as it is: the transport's state is reset.
void ForgetTransferTexts();

}  // namespace midi
