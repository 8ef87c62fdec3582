#pragma once

#include "features/settings/models/update_state.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class ApiManager;

// Tells the user whether a newer version exists, with its release notes and
// download link. The page talks to the server through a client of its own that
// ends with the page.
class UpdatePage final : public TopBarPage {
    Q_OBJECT

public:
    struct Sources {
        // Makes the page's own server client (the application's configuration by
        // default).
        std::function<ApiManager*(QObject* parent)> makeApi;
        // The running version; throws when it cannot be read.
        std::function<QString()> currentVersion;
    };

    explicit UpdatePage(Registry& registry, Sources sources = {}, QWidget* parent = nullptr);
    // Ends the page's requests while the page is whole; their coroutines stop without it.
    ~UpdatePage() override;

    QCoro::Task<> _loadCurrentVersion();
    QCoro::Task<> _checkForUpdate();
    QCoro::Task<> _openDownloadUrl();

    const UpdateState& updateState() const { return _updateState; }
    std::optional<QString> currentVersion() const { return _currentVersion; }
    ApiManager* api() const { return _api; }
    SafeHtmlView* releaseNotes() const { return _notes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setState(UpdateState state);
    void rebuild() override;

    Sources _sources;
    ApiManager* _api;
    std::optional<QString> _currentVersion;
    UpdateState _updateState;
    QPointer<SafeHtmlView> _notes;
    bool _started = false;
};
