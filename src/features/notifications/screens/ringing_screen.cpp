/*
 * Shows a ringing alarm while its sound loops. The sound is started in the constructor ahead of
 * the database read, so a failed read does not silence it, and a busy ring fills the page until
 * loadAlarm() adds title, time and buttons. Snooze hands the payload to the alarm manager and then
 * leaves through close_(), as Dismiss does. _playingBuiltIn links _playSound() with the failure
 * handler, so the built-in sound is started at most once.
 */
#include "features/notifications/screens/ringing_screen.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/alarm_manager_provider.h"
#include "core/managers/notification_manager.h"
#include "core/platform/audio_loop.h"
#include "core/providers/registry.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// A static inside a function is made at first use, so the factory can be set no matter in which
// order globals are initialised.
RingingScreen::AudioFactory& audioFactory() {
    static RingingScreen::AudioFactory factory;
    return factory;
}

} // namespace

// Affects only screens made afterwards, since each one picks its player in its constructor.
void RingingScreen::setAudioFactory(AudioFactory factory) {
    audioFactory() = std::move(factory);
}

RingingScreen::RingingScreen(Registry& registry, QString payload, std::optional<QString> ringtone,
                             QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _payload(std::move(payload))
    , _ringtone(std::move(ringtone))
    , _player(audioFactory() ? audioFactory()(this) : SystemAudio::createLoop(this))
    , _stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("RingingScreen"));
    auto* busy = new QWidget(this);
    auto* busyColumn = new QVBoxLayout(busy);
    auto* ring = new QProgressBar(busy);
    ring->setRange(0, 0);
    ring->setMaximumWidth(160);
    busyColumn->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(busy);
    // Connected before _playSound(), so a failure reported during play() itself is caught too.
    connect(_player, &AudioLoop::failed, this, [this] {
        // The ringtone could not be played: the built-in sound takes its place, once.
        if (_playingBuiltIn)
            return;
        qWarning() << "The alarm's own sound cannot be played; the built-in sound plays instead";
        // Set before play(): if the built-in sound fails at once, the handler returns instead of
        // starting it over and over.
        _playingBuiltIn = true;
        _player->play(RingtoneRules::builtInSound(*_registry.read(assetLoaderProvider)));
    });
    _playSound();
    spawn(loadAlarm(), QStringLiteral("RingingScreen.loadAlarm"));
    // The title bar above the page names it, not the screen the alarm rang over.
    PageTitle::bind(registry, this, [] { return t().syncKindAlarm(); });
}

RingingScreen::~RingingScreen() {
    // The sound never outlives the page.
    _player->disconnect(this);
    _player->stop();
}

// Cuts out the first "alarm_", whose length is the 6 below: "alarm_42" gives "42". A payload
// without it comes back whole.
QString RingingScreen::alarmId() const {
    QString id = _payload;
    const qsizetype at = id.indexOf(QStringLiteral("alarm_"));
    if (at >= 0)
        id.remove(at, 6);
    return id;
}

void RingingScreen::_playSound() {
    if (const std::optional<QString> tone = RingtoneRules::usableRingtone(_ringtone)) {
        _player->play(*tone);
        return;
    }
    // Tells the failure handler that the fallback is already in use, so it will not play the same
    // sound again.
    _playingBuiltIn = true;
    _player->play(RingtoneRules::builtInSound(*_registry.read(assetLoaderProvider)));
}

QCoro::Task<> RingingScreen::loadAlarm() {
    // The page can be destroyed while the database is read. The pointer then turns null, and no
    // member may be touched after the await before it is checked.
    QPointer<RingingScreen> self(this);
    std::optional<Alarm> alarm;
    const QString id = alarmId();
    // An empty id skips the store, and the page is built as for an alarm that was not found.
    if (!id.isEmpty()) {
        try {
            alarm = co_await _registry.read(databaseProvider)->getById<Alarm>(id);
        } catch (const std::exception& e) {
            // A store that cannot be read still shows the page: "Alarm" and the buttons.
            SpawnErrors::report(QStringLiteral("RingingScreen.loadAlarm"), QString::fromUtf8(e.what()));
        }
    }
    if (!self)
        co_return;
    _loading = false;

    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    column->addStretch(1);
    auto* icon = new ThemedSvgIcon(_registry, QStringLiteral("assets/icons/glyph/icon-clock.svg"), 80,
                                   std::nullopt, std::nullopt, page);
    column->addWidget(icon, 0, Qt::AlignCenter);
    // A long title takes a few lines and ends in "…"; the whole title is its tooltip.
    auto* title = new ElidedLabel(alarm ? alarm->title : t().syncKindAlarm(), 3, page);
    title->setAlignment(Qt::AlignCenter);
    _title = title;
    QFont titleFont = _title->font();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    column->addWidget(_title);
    _time = new QLabel(alarm ? alarm->time : QString(), page);
    _time->setTextFormat(Qt::PlainText);
    _time->setAlignment(Qt::AlignCenter);
    QFont timeFont = _time->font();
    timeFont.setPixelSize(22);
    _time->setFont(timeFont);
    QPalette dimmed = _time->palette();
    QColor text = dimmed.color(QPalette::WindowText);
    text.setAlphaF(0.7f);
    dimmed.setColor(QPalette::WindowText, text);
    _time->setPalette(dimmed);
    _time->setVisible(alarm && !alarm->time.isEmpty());
    column->addWidget(_time);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addStretch(1);
    _dismiss = new QPushButton(t().dismiss(), page);
    _snooze = new QPushButton(t().snooze(), page);
    for (QPushButton* button : {_dismiss, _snooze}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(140, 48);
        buttons->addWidget(button);
    }
    connect(_dismiss, &QPushButton::clicked, this, &RingingScreen::close_);
    connect(_snooze, &QPushButton::clicked, this, &RingingScreen::snooze);
    // The alarm's "Snooze" setting: off leaves Dismiss alone.
    _snooze->setVisible(!alarm || alarm->snooze);
    _dismiss->setDefault(true);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    _stack->addWidget(page);
    // The stack keeps its first widget in front when another is added, so the busy ring would stay
    // without this switch.
    _stack->setCurrentWidget(page);
    _dismiss->setFocus();
    // Comes last, once labels and buttons exist; until they are built their accessors return null.
    Q_EMIT loaded();
}

// The next ring is arranged while the page still stands, with the same payload and ringtone.
void RingingScreen::snooze() {
    _registry.read(alarmManagerProvider)->snooze(_payload, _ringtone);
    close_();
}

// Navigation comes last because it may end the page's life, and the steps before it still use its
// members.
void RingingScreen::close_() {
    _player->stop();
    // Answered here, the alarm no longer waits in the desktop's notifications either.
    _registry.read(notificationManagerProvider)->withdrawAlert(_payload);
    EditorSupport::navigateBack(this);
}
