// Brevane - the busy cursor and the main window's status bar.
#include "shell/QtStatusService.h"

#include "platform/Latin1.h"
#include "shell/frmStartup.h"

#include <QApplication>
#include <QCursor>

namespace shell {

QtStatusService::~QtStatusService()
{
    // The cursor is not counted, so a single restore undoes the one override this object set.
    if (m_busy && QApplication::instance())
        QApplication::restoreOverrideCursor();
}

void QtStatusService::setBusyCursor(bool busy)
{
    // A repeat of the same state is ignored, so each setOverrideCursor has exactly one
    // restoreOverrideCursor.
    if (busy == m_busy || !QApplication::instance())
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

void QtStatusService::setStatusText(int panel, const std::string& text)
{
    // m_window is a QPointer, so it becomes null when the window is destroyed and later texts are
    // dropped.
    if (!m_window)
        return;
    m_window->setStatusPanelText(panel, platform::fromText(text));
    // The written string and the panel's resulting QString are stored together; the two can differ
    // after conversion.
    m_written[panel] = {text, m_window->statusPanelText(panel)};
}

std::optional<std::string> QtStatusService::shownStatusText(int panel) const
{
    if (!m_window)
        return std::nullopt;
    const QString shown = m_window->statusPanelText(panel);
    const auto written = m_written.find(panel);
    // While the panel still shows what was written, the original string is returned rather than a
    // conversion back from the QString; otherwise the shown text is converted.
    if (written != m_written.end() && written->second.second == shown)
        return written->second.first;
    return platform::toText(shown);
}

void QtStatusService::refreshMainWindow()
{
    // repaint() draws at once, without waiting for the event loop.
    if (m_window)
        m_window->repaint();
}

}  // namespace shell
