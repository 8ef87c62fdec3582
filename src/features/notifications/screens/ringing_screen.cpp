#include "features/notifications/screens/ringing_screen.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/alarm_manager_provider.h"
#include "core/platform/audio_loop.h"
#include "core/platform/ui/qt_audio_loop.h"
#include "core/providers/registry.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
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
RingingScreen::AudioFactory& audioFactory() {
    static RingingScreen::AudioFactory factory;
    return factory;
}

} // namespace

void RingingScreen::setAudioFactory(AudioFactory factory) {
    audioFactory() = std::move(factory);
}

RingingScreen::RingingScreen(Registry& registry, QString payload, std::optional<QString> ringtone,
                             QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_payload(std::move(payload))
    , m_ringtone(std::move(ringtone))
    , m_player(audioFactory() ? audioFactory()(this) : new QtAudioLoop(this))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("RingingScreen"));
    auto* busy = new QWidget(this);
    auto* busyColumn = new QVBoxLayout(busy);
    auto* ring = new QProgressBar(busy);
    ring->setRange(0, 0);
    ring->setMaximumWidth(160);
    busyColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
    connect(m_player, &AudioLoop::failed, this, [this] {
        // The ringtone could not be played: the built-in sound takes its place, once.
        if (m_playingBuiltIn)
            return;
        qWarning() << "The alarm's own sound cannot be played; the built-in sound plays instead";
        m_playingBuiltIn = true;
        m_player->play(RingtoneRules::builtInSound());
    });
    _playSound();
    spawn(loadAlarm(), QStringLiteral("RingingScreen.loadAlarm"));
}

RingingScreen::~RingingScreen() {
    // The sound never outlives the page.
    m_player->disconnect(this);
    m_player->stop();
}

QString RingingScreen::alarmId() const {
    QString id = m_payload;
    const qsizetype at = id.indexOf(QStringLiteral("alarm_"));
    if (at >= 0)
        id.remove(at, 6);
    return id;
}

void RingingScreen::_playSound() {
    if (const std::optional<QString> tone = RingtoneRules::usableRingtone(m_ringtone)) {
        m_player->play(*tone);
        return;
    }
    m_playingBuiltIn = true;
    m_player->play(RingtoneRules::builtInSound());
}

QCoro::Task<> RingingScreen::loadAlarm() {
    QPointer<RingingScreen> self(this);
    std::optional<Alarm> alarm;
    const QString id = alarmId();
    if (!id.isEmpty()) {
        try {
            alarm = co_await m_registry.read(databaseProvider)->getAlarm(id);
        } catch (const std::exception& e) {
            // A store that cannot be read still shows the page: "Alarm" and the buttons.
            SpawnErrors::report(QStringLiteral("RingingScreen.loadAlarm"), QString::fromUtf8(e.what()));
        }
    }
    if (!self)
        co_return;
    m_loading = false;

    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    column->addStretch(1);
    auto* icon = new ThemedSvgIcon(m_registry, QStringLiteral("assets/icons/glyph/icon-clock.svg"), 80,
                                   std::nullopt, std::nullopt, page);
    column->addWidget(icon, 0, Qt::AlignCenter);
    m_title = new QLabel(alarm ? alarm->title : QStringLiteral("Alarm"), page);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    m_time = new QLabel(alarm ? alarm->time : QString(), page);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setAlignment(Qt::AlignCenter);
    QFont timeFont = m_time->font();
    timeFont.setPixelSize(22);
    m_time->setFont(timeFont);
    QPalette dimmed = m_time->palette();
    QColor text = dimmed.color(QPalette::WindowText);
    text.setAlphaF(0.7f);
    dimmed.setColor(QPalette::WindowText, text);
    m_time->setPalette(dimmed);
    m_time->setVisible(alarm && !alarm->time.isEmpty());
    column->addWidget(m_time);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addStretch(1);
    m_dismiss = new QPushButton(t().dismiss(), page);
    m_snooze = new QPushButton(t().snooze(), page);
    for (QPushButton* button : {m_dismiss, m_snooze}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(140, 48);
        buttons->addWidget(button);
    }
    connect(m_dismiss, &QPushButton::clicked, this, &RingingScreen::close_);
    connect(m_snooze, &QPushButton::clicked, this, &RingingScreen::snooze);
    // The alarm's "Snooze" setting: off leaves Dismiss alone.
    m_snooze->setVisible(!alarm || alarm->snooze);
    m_dismiss->setDefault(true);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    m_dismiss->setFocus();
    Q_EMIT loaded();
}

void RingingScreen::snooze() {
    m_registry.read(alarmManagerProvider)->snooze(m_payload, m_ringtone);
    close_();
}

void RingingScreen::close_() {
    m_player->stop();
    EditorSupport::navigateBack(this);
}
