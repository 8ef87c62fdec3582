/*
 * Lists the account's sessions and revokes one after a confirmation. The coroutines change the
 * state (the loading flag, the error, the sessions and the current id) and then call rebuild,
 * which draws the whole content from that state, so no tile is updated in place. A tile's button
 * calls back into _revokeDevice, which asks first, sends the request and loads the list again.
 * Both coroutines can outlast the screen, so they hold a QPointer to it and test it after a wait
 * before they touch a member.
 */
#include "features/settings/screens/device_screen.h"

#include "core/managers/api_manager.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "core/utils/relative_date.h"
#include "core/utils/spawn.h"
#include "features/settings/services/devices_api.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct PlatformLook {
    QColor color;
    GlyphIcon::Glyph glyph;
};

PlatformLook platformLook(const QString& platform) {
    using G = GlyphIcon::Glyph;
    // Lower case makes the comparison independent of spelling: "macOS" and "MACOS" both become
    // "macos". A platform matched by no branch gets the grey colour and the general devices glyph.
    const QString p = platform.toLower();
    if (p == QLatin1String("android"))
        return {QColor(0xFF4CAF50), G::Android};
    if (p == QLatin1String("ios"))
        return {QColor(0xFF9E9E9E), G::Apple};
    if (p == QLatin1String("macos"))
        return {QColor(0xFF607D8B), G::Computer};
    if (p == QLatin1String("windows"))
        return {QColor(0xFF2196F3), G::Window};
    if (p == QLatin1String("linux"))
        return {QColor(0xFFFF9800), G::Terminal};
    if (p == QLatin1String("web"))
        return {QColor(0xFF9C27B0), G::Globe};
    return {QColor(0xFF9E9E9E), G::Devices};
}

// Used both for painting the disc and for working out the glyph's contrast with it; the two have
// to stay equal.
constexpr double kBadgeTint = 0.15;

class PlatformBadge final : public QWidget {
public:
    PlatformBadge(const PlatformLook& look, QWidget* parent)
        : QWidget(parent)
        , _color(look.color) {
        setFixedSize(48, 48);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The glyph stands out (3:1, with room for the card's own shade) from its tinted disc.
        const QColor disc =
            composited(withOpacity(look.color, kBadgeTint), palette().color(QPalette::Window));
        layout->addWidget(new GlyphIcon(look.glyph, readableOn(disc, look.color, 3.3), 26, this), 0,
                          Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Painted translucent, so the card shows through, while the constructor blends the same
        // tint with the window colour to get a solid colour to measure against. For android, 76,
        // 175, 80 at 0.15 over a white window comes to about 228, 243, 229.
        p.setBrush(withOpacity(_color, kBadgeTint));
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

QCoro::Task<bool> askToRevoke(QWidget* parent) {
    // The texts are read through this reference before the wait only, so a language switch while
    // the dialog is open does not affect it.
    const Translations& texts = t();
    const QuestionDialog question = makeQuestion(parent, QStringLiteral("revokeDialog"),
                                                 texts.revokeDeviceTitle(), texts.revokeDeviceContent());
    // Named, not temporaries: GCC 12 mishandles aggregate temporaries around co_await.
    const DialogChoice cancel{texts.cancel(), QStringLiteral("cancelRevoke")};
    const DialogChoice confirm{texts.revoke(), QStringLiteral("confirmRevoke"),
                               QStringLiteral("color: #e53935; font-weight: 600;")};
    co_return co_await askYesNo(question.dialog, question.column, cancel, confirm);
}
} // namespace

DeviceScreen::DeviceScreen(Registry& registry, ApiManager* api,
                           std::function<std::optional<QString>()> registeredDeviceId, QWidget* parent)
    : TopBarPage(registry, QString(), t().tooltipRefresh(), parent)
    , _api(api)
    , _registeredDeviceId(std::move(registeredDeviceId)) {
    setObjectName(QStringLiteral("DeviceScreen"));
    connect(_bar, &PageTopBar::refreshRequested, this,
            [this] { spawn(_loadDevices(), QStringLiteral("DeviceScreen")); });
    // The tiles contain translated texts, so a language change draws them again from the sessions
    // already held, without a new request.
    bindRetranslate(this, [this] {
        _bar->setTitle(t().devices());
        rebuild();
    });
    spawn(_loadDevices(), QStringLiteral("DeviceScreen"));
}

// Draws twice: once before the request, to show the loading state or the previous list, and once
// with the outcome. The error is cleared first, because rebuild puts an error before the list and
// would otherwise keep showing the old one.
QCoro::Task<> DeviceScreen::_loadDevices() {
    QPointer<DeviceScreen> self(this);
    _isLoading = true;
    _error.reset();
    rebuild();
    try {
        if (!_api)
            throw DeviceLoadError(QStringLiteral("Cannot connect to server."));
        DevicesApi devices(*_api);
        const ApiResponse response = co_await devices.list();
        if (!self)
            co_return;
        // Parsed into a local first: if the answer cannot be parsed, the exception leaves the
        // previous sessions untouched.
        const QList<AccountDeviceSession> sessions =
            DeviceSessions::parseResponse(response.statusCode, response.body);
        _devices = sessions;
        _isLoading = false;
        // The callback is optional, and calling an empty std::function would throw, hence the
        // test. Without a registered id, currentSessionId is given nullopt and has only the
        // sessions to go by.
        if (!sessions.isEmpty())
            _currentSessionId = DeviceSessions::currentSessionId(
                sessions, _registeredDeviceId ? _registeredDeviceId() : std::nullopt);
    } catch (const ApiAborted&) {
        // The client is closing.
        co_return;
    } catch (const std::exception& e) {
        // Logged before the test of the pointer, since the message needs only the exception and is
        // useful even when the screen is gone.
        qWarning().noquote() << "The device sessions could not be loaded:" << QString::fromUtf8(e.what());
        if (!self)
            co_return;
        _isLoading = false;
        _error = QString::fromUtf8(e.what());
    }
    rebuild();
}

// The id is taken by value because the coroutine runs on after the click. A reference would point
// into the closure of a tile, which may be gone by the time the request is sent.
QCoro::Task<> DeviceScreen::_revokeDevice(QString id) {
    QPointer<DeviceScreen> self(this);
    const bool confirmed = co_await askToRevoke(this);
    if (!self || !confirmed)
        co_return;
    _isLoading = true;
    rebuild();
    std::optional<QString> refused;
    try {
        if (!_api)
            throw DeviceLoadError(QStringLiteral("Cannot connect to server."));
        DevicesApi devices(*_api);
        const ApiResponse response = co_await devices.revoke(id);
        if (!self)
            co_return;
        // Only 2xx counts as done: 204 passes, while 404 is kept as a refusal with its number in
        // the text. The list is loaded again in either case, so it shows what the server now has.
        if (response.statusCode < 200 || response.statusCode >= 300)
            refused = t().serverReturnedStatus(QString::number(response.statusCode));
        co_await _loadDevices();
    } catch (const ApiAborted&) {
        co_return;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // Reached when the request itself failed. The list is not loaded again and _error stays as
        // it is, so the previous sessions return and only the snack bar reports the failure.
        _isLoading = false;
        rebuild();
        refused = QString::fromUtf8(e.what());
    }
    if (refused)
        qWarning().noquote() << "The device session could not be revoked:" << *refused;
    // Tested once more because loading the list was another wait, during which the screen may have
    // been closed. The log line above does not need the screen.
    if (self && refused)
        SnackBar::show(self, t().deviceRevokeFailed(*refused), OutcomeColors::failure);
}

// Draws one of four views, and the order of the tests matters. Loading shows the progress bar only
// while there are no sessions, so a refresh with three devices keeps the three tiles on screen. An
// error comes before the list, even if older sessions are still held.
void DeviceScreen::rebuild() {
    const Colors colors = applyColors();
    const QColor border =
        currentViewPalette(_registry).color(QStringLiteral("color-border"), QColor(158, 158, 158, 77));
    QVBoxLayout* column = startContent(QStringLiteral("devicesContent"), 16);
    QWidget* content = column->parentWidget();
    if (_isLoading && _devices.isEmpty()) {
        column->addStretch(1);
        auto* progress = new QProgressBar(content);
        progress->setObjectName(QStringLiteral("devicesLoading"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(200);
        column->addWidget(progress, 0, Qt::AlignHCenter);
        column->addStretch(1);
    } else if (_error) {
        addFailure(column, QStringLiteral("Error loading devices"), *_error, QStringLiteral("devicesError"),
                   [this] { spawn(_loadDevices(), QStringLiteral("DeviceScreen")); });
    } else if (!_devices.isEmpty()) {
        for (const AccountDeviceSession& session : std::as_const(_devices)) {
            const bool current = _currentSessionId && session.id == *_currentSessionId;
            std::function<void()> revoke;
            // The current session keeps an empty callback, from which the tile concludes that it
            // gets no button. While no current id is known, every session can be revoked.
            if (!current) {
                // Copied, because the closure outlives this loop and the session reference does
                // not.
                const QString id = session.id;
                revoke = [this, id] { spawn(_revokeDevice(id), QStringLiteral("DeviceScreen")); };
            }
            column->addWidget(
                new DeviceTile(session, current, revoke, colors.text, colors.accent, border, content));
        }
        column->addStretch(1);
    } else {
        column->addStretch(1);
        auto* empty = styledLabel(QStringLiteral("No devices found. Register your device by logging in."), 15,
                                  400, colors.faint, content);
        empty->setObjectName(QStringLiteral("devicesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        column->addWidget(empty);
        // Twice the stretch of the one above, so the text sits above the middle: of 300 free
        // pixels about 100 go above it and 200 below.
        column->addStretch(2);
    }
    showContent();
}

DeviceTile::DeviceTile(const AccountDeviceSession& session, bool isCurrent, std::function<void()> onRevoke,
                       const QColor& text, const QColor& accent, const QColor& border, QWidget* parent)
    : QWidget(parent)
    , _session(session)
    , _current(isCurrent)
    , _canRevoke(bool(onRevoke)) {
    setObjectName(QStringLiteral("deviceTile_") + session.id);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new RoundedPanel(this);
    QColor tint = accent;
    // This session stands out by a stronger fill and a thicker border in the accent colour. The
    // text colours below are computed against the same tint, so they follow a change made here.
    tint.setAlphaF(isCurrent ? 0.25f : 0.08f);
    card->setFill(tint);
    card->setBorder(isCurrent ? accent : border, isCurrent ? 2.0 : 1.0);
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(14);
    row->addWidget(new PlatformBadge(platformLook(session.platform), card), 0, Qt::AlignTop);

    // Softer than the name, as far as it still reads on the tinted card.
    const QColor faint =
        readableOn(composited(tint, QWidget::palette().color(QPalette::Window)), withOpacity(text, 0.7));
    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name =
        styledLabel(session.deviceName, 16, 600,
                    readableOn(composited(tint, QWidget::palette().color(QPalette::Window)), text), card);
    name->setObjectName(QStringLiteral("deviceName"));
    nameRow->addWidget(name);
    if (isCurrent) {
        auto* badge = styledLabel(t().currentDevice(), 11, 600, Qt::white, card);
        badge->setObjectName(QStringLiteral("currentBadge"));
        // Black or white, whichever reads on the green.
        const QColor green(0x43, 0xA0, 0x47);
        badge->setStyleSheet(
            QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                .arg(green.name(), textOnTint(green).name()));
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    middle->addLayout(nameRow);
    // Adds one line of glyph and text to the middle column. It captures by reference, so it may be
    // called only while the constructor runs.
    const auto infoRow = [&](GlyphIcon::Glyph glyph, const QString& value, bool monospace,
                             const QString& objectName) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new GlyphIcon(glyph, faint, 14, card));
        auto* label = styledLabel(value, 13, 400, faint, card);
        label->setObjectName(objectName);
        if (monospace) {
            QFont f = label->font();
            f.setFamily(QStringLiteral("monospace"));
            // Where no font family has this name, the hint lets Qt choose another one with fixed
            // width.
            f.setStyleHint(QFont::Monospace);
            label->setFont(f);
        }
        line->addWidget(label, 1);
        middle->addLayout(line);
    };
    QString platform = session.platform.toUpper();
    if (session.osVersion && !session.osVersion->isEmpty())
        platform += QStringLiteral(" \u2022 ") + *session.osVersion;
    infoRow(GlyphIcon::Glyph::Info, platform, false, QStringLiteral("devicePlatform"));
    infoRow(GlyphIcon::Glyph::Clock,
            // This device is in use while its list is shown, whatever the server last recorded. The
            // label and the time come from one text of the interface language, never half of each.
            t().lastActiveAt(relativeDate(isCurrent ? Clock::current().now() : session.lastActive,
                                          Clock::current().now())),
            false, QStringLiteral("deviceLastActive"));
    // Unlike the platform and the activity, the address may be missing, and then its line is left
    // out.
    if (session.ipAddress)
        infoRow(GlyphIcon::Glyph::Globe, *session.ipAddress, true, QStringLiteral("deviceAddress"));
    row->addLayout(middle, 1);

    if (onRevoke) {
        auto* revoke = new QToolButton(card);
        revoke->setObjectName(QStringLiteral("revokeButton"));
        revoke->setToolTip(QStringLiteral("Revoke this device"));
        revoke->setAutoRaise(true);
        revoke->setCursor(Qt::PointingHandCursor);
        revoke->setText(QStringLiteral("\u2716"));
        revoke->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; }")
                .arg(readableOn(composited(tint, QWidget::palette().color(QPalette::Window)),
                                QColor(0xE5, 0x39, 0x35), 3.0)
                         .name()));
        // The callback is copied into the connection because the constructor's parameter ends with
        // the constructor. The wrapper also drops the checked flag that clicked carries.
        connect(revoke, &QToolButton::clicked, this, [onRevoke] { onRevoke(); });
        row->addWidget(revoke, 0, Qt::AlignVCenter);
    }
}
