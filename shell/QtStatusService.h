// Brevane - the busy cursor and the main window's status bar.
#pragma once

#include "platform/Services.h"

#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace shell {

class frmStartup;

// The busy cursor is the application's override cursor; it is on or off, not counted:
// SetBusyCursor(false) restores the normal pointer however often it was set busy.
class QtStatusService final : public platform::StatusService {
public:
    QtStatusService() = default;
    ~QtStatusService() override;
    QtStatusService(const QtStatusService&) = delete;
    QtStatusService& operator=(const QtStatusService&) = delete;

    // The window whose status bar shows the texts; texts for no window are dropped.
    void setMainWindow(frmStartup* window)
    {
        m_window = window;
        m_written.clear();
    }

    void setBusyCursor(bool busy) override;
    void setStatusText(int panel, const std::string& text) override;
    [[nodiscard]] std::optional<std::string> shownStatusText(int panel) const override;
    void refreshMainWindow() override;

    [[nodiscard]] bool busy() const { return m_busy; }

private:
    QPointer<frmStartup> m_window;
    // The last text written into each panel, and the panel's text it became: a panel that
    // still shows that shows the text as it was written.
    std::map<int, std::pair<std::string, QString>> m_written;
    bool m_busy = false;
};

}  // namespace shell
