#include "app/shell/sync_status_bar.h"

#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {
const QColor kFailure(0xD3, 0x2F, 0x2F);
// Dark enough for white text to read (5:1); the lighter snack-bar orange reaches only 3.4:1.
const QColor kNotice(0xB3, 0x50, 0x00);

QString timeText(const QDateTime& at) {
    return QLocale().toString(at.toLocalTime(), QLocale::ShortFormat);
}
} // namespace

SyncStatusBar::SyncStatusBar(SyncService* sync, QWidget* parent)
    : QWidget(parent)
    , _sync(sync)
    , _message(new QLabel(this))
    , _retry(new QPushButton(this))
    , _close(new QPushButton(QStringLiteral("×"), this)) {
    setObjectName(QStringLiteral("syncStatusBar"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    _message->setObjectName(QStringLiteral("syncStatusMessage"));
    row->addWidget(_message, 1);
    _retry->setObjectName(QStringLiteral("syncStatusRetry"));
    _retry->setCursor(Qt::PointingHandCursor);
    row->addWidget(_retry);
    _close->setObjectName(QStringLiteral("syncStatusClose"));
    _close->setFlat(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setFixedWidth(28);
    row->addWidget(_close);
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_sync)
            spawn(_sync->syncNow(), QStringLiteral("SyncStatusBar.retry"));
    });
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_sync)
            _dismissed = static_cast<const SyncNotices&>(_sync->syncState());
        hide();
    });
    if (_sync)
        connect(_sync, &SyncService::syncStateChanged, this, &SyncStatusBar::refresh);
    // What is in view is told again in a language picked meanwhile.
    bindRetranslate(this, [this] { refresh(); });
}

void SyncStatusBar::refresh() {
    if (!_sync) {
        hide();
        return;
    }
    SyncState state = _sync->syncState();
    // A retry under way keeps the failure in view until it ends.
    if (state.phase == SyncPhase::syncing && _shownFailure && isVisible())
        state = *_shownFailure;
    if (!tell(state)) {
        _shownFailure.reset();
        hide();
        return;
    }
    show();
}

bool SyncStatusBar::tell(const SyncState& state) {
    const Translations& texts = t();
    _close->setToolTip(texts.dismiss());
    _close->setAccessibleName(texts.dismiss());
    _retry->setText(texts.retry());
    QString text;
    const bool failing = state.phase == SyncPhase::error && state.failingSince;
    if (failing) {
        QStringList parts{texts.syncFailingSince(timeText(*state.failingSince))};
        if (const QString reason = SyncStatusText::reason(state); !reason.isEmpty())
            parts << reason;
        parts << (state.lastSyncedAtLocal
                      ? texts.lastSynced() + QLatin1Char(' ') + timeText(*state.lastSyncedAtLocal)
                      : texts.notSyncedYet());
        text = parts.join(QStringLiteral(" · "));
        // What the failed cycle did get done (records sent again, copies kept) is told all the same.
        if (const QString notice = SyncStatusText::notice(state); !notice.isEmpty())
            text += QLatin1Char('\n') + notice;
    } else if (state.phase != SyncPhase::syncing &&
               !(_dismissed && *_dismissed == static_cast<const SyncNotices&>(state))) {
        text = SyncStatusText::notice(state);
    }
    if (text.isEmpty())
        return false;
    _shownFailure = failing ? std::optional<SyncState>(state) : std::nullopt;
    _message->setText(text);
    _retry->setVisible(failing);
    _close->setVisible(!failing);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, failing ? kFailure : kNotice);
    colours.setColor(QPalette::WindowText, readableOn(failing ? kFailure : kNotice, Qt::white));
    setPalette(colours);
    _message->setPalette(colours);
    return true;
}
