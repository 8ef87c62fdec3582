#include "app/shell/sync_status_bar.h"

#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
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
    , m_sync(sync)
    , m_message(new QLabel(this))
    , m_retry(new QPushButton(this))
    , m_close(new QPushButton(QStringLiteral("×"), this)) {
    setObjectName(QStringLiteral("syncStatusBar"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("syncStatusMessage"));
    row->addWidget(m_message, 1);
    m_retry->setObjectName(QStringLiteral("syncStatusRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_retry);
    m_close->setObjectName(QStringLiteral("syncStatusClose"));
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedWidth(28);
    m_close->setToolTip(t().dismiss());
    m_close->setAccessibleName(t().dismiss());
    row->addWidget(m_close);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_sync)
            spawn(m_sync->syncNow(), QStringLiteral("SyncStatusBar.retry"));
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_dismissed = m_message->text();
        hide();
    });
    if (m_sync)
        connect(m_sync, &SyncService::syncStateChanged, this, &SyncStatusBar::refresh);
    refresh();
}

void SyncStatusBar::refresh() {
    if (!m_sync) {
        hide();
        return;
    }
    const SyncState state = m_sync->syncState();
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
    } else if (isVisible() && m_retry->isVisible()) {
        // A retry under way keeps the failure in view until it ends.
        return;
    }
    if (text.isEmpty() || (!failing && text == m_dismissed)) {
        hide();
        return;
    }
    m_message->setText(text);
    m_retry->setText(texts.retry());
    m_retry->setVisible(failing);
    m_close->setVisible(!failing);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, failing ? kFailure : kNotice);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    m_message->setPalette(colours);
    show();
}
