#include "app/shell/sync_status_bar.h"

#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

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
    _close->setToolTip(t().dismiss());
    _close->setAccessibleName(t().dismiss());
    row->addWidget(_close);
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_sync)
            spawn(_sync->syncNow(), QStringLiteral("SyncStatusBar.retry"));
    });
    connect(_close, &QPushButton::clicked, this, [this] {
        _dismissed = _message->text();
        hide();
    });
    if (_sync)
        connect(_sync, &SyncService::syncStateChanged, this, &SyncStatusBar::refresh);
    refresh();
}

void SyncStatusBar::refresh() {
    if (!_sync) {
        hide();
        return;
    }
    const SyncState state = _sync->syncState();
    const Translations& texts = t();
    QString text;
    bool failing = false;
    if (state.phase == SyncPhase::error && state.failingSince) {
        failing = true;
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
    } else if (state.phase != SyncPhase::syncing) {
        text = SyncStatusText::notice(state);
    } else if (isVisible() && _retry->isVisible()) {
        // A retry under way keeps the failure in view until it ends.
        return;
    }
    if (text.isEmpty() || (!failing && text == _dismissed)) {
        hide();
        return;
    }
    _message->setText(text);
    _retry->setText(texts.retry());
    _retry->setVisible(failing);
    _close->setVisible(!failing);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, failing ? kFailure : kNotice);
    colours.setColor(QPalette::WindowText, readableOn(failing ? kFailure : kNotice, Qt::white));
    setPalette(colours);
    _message->setPalette(colours);
    show();
}
