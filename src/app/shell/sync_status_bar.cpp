#include "app/shell/sync_status_bar.h"

#include "app/shell/sync_clash_list.h"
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
#include <algorithm>

namespace {
const QColor kFailure(0xD3, 0x2F, 0x2F);
// Dark enough for white text to read (5:1); the lighter snack-bar orange reaches only 3.4:1.
const QColor kNotice(0xB3, 0x50, 0x00);

QString timeText(const QDateTime& at) {
    return QLocale().toString(at.toLocalTime(), QLocale::ShortFormat);
}

// Whether what the user closed covers what there is to tell now: the same notices, and no value
// set on two devices that it did not have (some of its own may have been read since).
template <typename Told> bool closedAlready(const std::optional<Told>& closed, const Told& now) {
    return closed && closed->notices == now.notices &&
           std::all_of(now.clashes.begin(), now.clashes.end(),
                       [&](const FieldConflict& c) { return closed->clashes.contains(c); });
}
} // namespace

SyncStatusBar::SyncStatusBar(SyncService* sync, QWidget* parent)
    : QWidget(parent)
    , _sync(sync)
    , _message(new QLabel(this))
    , _showAll(new QPushButton(this))
    , _retry(new QPushButton(this))
    , _close(new QPushButton(QStringLiteral("×"), this)) {
    setObjectName(QStringLiteral("syncStatusBar"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    _message->setObjectName(QStringLiteral("syncStatusMessage"));
    row->addWidget(_message, 1);
    _showAll->setObjectName(QStringLiteral("syncStatusShowAll"));
    _showAll->setCursor(Qt::PointingHandCursor);
    row->addWidget(_showAll, 0, Qt::AlignBottom);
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
    connect(_showAll, &QPushButton::clicked, this, &SyncStatusBar::showAllClashes);
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_sync) {
            const SyncState& state = _sync->syncState();
            _dismissed = toldBy(state);
            // The strip named every value set on two devices in full: they are read. Those past
            // its "…" wait for the list.
            if (!state.unreadClashes.isEmpty() && !SyncStatusText::clashesCut(state.unreadClashes))
                _sync->markClashesRead(state.unreadClashes.size());
        }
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
    // A cycle under way (a retry, one that follows a save) keeps what is in view until it ends;
    // values read meanwhile leave it.
    if (state.phase == SyncPhase::syncing && _shown && isVisible()) {
        SyncState kept = *_shown;
        kept.unreadClashes = state.unreadClashes;
        state = kept;
    }
    if (!tell(state)) {
        _shown.reset();
        hide();
        return;
    }
    show();
}

SyncStatusBar::Told SyncStatusBar::toldBy(const SyncState& state) {
    return {state, state.unreadClashes};
}

void SyncStatusBar::showAllClashes() {
    if (!_sync)
        return;
    const QList<FieldConflict> clashes = _sync->syncState().unreadClashes;
    auto* list = new SyncClashList(clashes, this);
    connect(list, &QDialog::finished, this, [this, count = clashes.size()] {
        if (_sync)
            _sync->markClashesRead(count);
    });
    list->open();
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
        if (const QString notice = SyncStatusText::stripNotice(state); !notice.isEmpty())
            text += QLatin1Char('\n') + notice;
    } else if (state.phase != SyncPhase::syncing && !closedAlready(_dismissed, toldBy(state))) {
        text = SyncStatusText::stripNotice(state);
    }
    if (text.isEmpty())
        return false;
    _shown = state;
    _message->setText(text);
    _showAll->setText(texts.syncShowAllClashes());
    _showAll->setVisible(SyncStatusText::clashesCut(state.unreadClashes));
    _retry->setVisible(failing);
    _close->setVisible(!failing);
    const QColor ground = failing ? kFailure : kNotice;
    const QColor ink = readableOn(ground, Qt::white);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ground);
    colours.setColor(QPalette::WindowText, ink);
    setPalette(colours);
    _message->setPalette(colours);
    // Also as its own style sheet: a theme picked while the strip is in view polishes every widget
    // again from the application's sheet, which would take the strip's colours away.
    setStyleSheet(
        QStringLiteral(
            "#syncStatusBar { background: %1; } #syncStatusMessage, #syncStatusClose { color: %2; }")
            .arg(ground.name(), ink.name()));
    return true;
}
