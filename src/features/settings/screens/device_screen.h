#pragma once

#include "core/managers/api_manager.h"
#include "features/settings/models/device_session.h"
#include "shared/widgets/settings_ui.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

// The sessions of the signed-in account on all its devices, with a way to
// revoke any but this installation's own.
class DeviceScreen final : public TopBarPage {
    Q_OBJECT

public:
    // registeredDeviceId gives the id this installation registered with, when
    // there is one.
    DeviceScreen(Registry& registry, ApiManager* api,
                 std::function<std::optional<QString>()> registeredDeviceId, QWidget* parent = nullptr);

    QCoro::Task<> _loadDevices();
    QCoro::Task<> _revokeDevice(QString id);

    const QList<AccountDeviceSession>& devices() const { return _devices; }
    std::optional<QString> currentSessionId() const { return _currentSessionId; }
    std::optional<QString> error() const { return _error; }
    bool isLoading() const { return _isLoading; }

private:
    void rebuild() override;

    QPointer<ApiManager> _api;
    std::function<std::optional<QString>()> _registeredDeviceId;
    bool _isLoading = false;
    std::optional<QString> _error;
    QList<AccountDeviceSession> _devices;
    std::optional<QString> _currentSessionId;
};

// One session: platform icon, name with the "Current" badge, platform and
// version, last activity and address, and the revoke button on every session
// but the current one.
class DeviceTile final : public QWidget {
    Q_OBJECT

public:
    DeviceTile(const AccountDeviceSession& session, bool isCurrent, std::function<void()> onRevoke,
               const QColor& text, const QColor& accent, const QColor& border, QWidget* parent = nullptr);

    const AccountDeviceSession& session() const { return _session; }
    bool isCurrent() const { return _current; }
    bool canRevoke() const { return _canRevoke; }

private:
    AccountDeviceSession _session;
    bool _current;
    bool _canRevoke;
};
