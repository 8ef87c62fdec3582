/*
 * Mirrors three state holders, which the sheet does not own, in two switches and a link row.
 * Clicks go out through the caller's callbacks, while a change in any holder comes back through
 * `refresh()`, which sets the switches, shows or hides rows and rebuilds the link. Row changes
 * alter the height, so a visible sheet is then placed again at the bottom of its parent's window.
 * A resize in turn has `fitLink()` shorten the link to the new width.
 */
#include "features/notes/widgets/sharing_bottom_sheet.h"

#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/window_placement.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/tinted_icon.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

SharingBottomSheet::SharingBottomSheet(Registry& registry, BoolNotifier* isPublic,
                                       BoolNotifier* communityVisible, TokenNotifier* publicToken,
                                       bool isSaving, std::function<void(bool)> onPublicChanged,
                                       std::function<void(bool)> onCommunityVisibleChanged,
                                       LinkBuilder getPublicLink, QWidget* parent)
    : QDialog(parent)
    , _registry(registry)
    , _isPublic(isPublic)
    , _communityVisible(communityVisible)
    , _token(publicToken)
    , _getPublicLink(std::move(getPublicLink)) {
    setObjectName(QStringLiteral("SharingBottomSheet"));
    setWindowTitle(t().makePublic());
    setModal(true);
    const ThemePalette palette = currentViewPalette(registry);
    const QColor surface = palette.color(QStringLiteral("color-surface"), Qt::white);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const QColor tint = palette.color(QStringLiteral("color-primary-500"), QColor(0x7B, 0x1F, 0xA2));
    setAutoFillBackground(true);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, surface);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(10);
    auto* handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.5); border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    // Settings rows: the text at the start, the switch at the end.
    const QString switchStyle = QStringLiteral("QCheckBox { color: %1; font-size: 15px; }").arg(text.name());
    _public = new ToggleSwitch(t().makePublic(), this);
    _public->setStyleSheet(switchStyle);
    _public->setTrackAtEnd(true);
    // `isSaving` is read once, here; `refresh()` leaves the enabled state alone.
    _public->setEnabled(!isSaving);
    column->addWidget(_public);
    auto* hint = new QLabel(t().publicNoteHint(), this);
    QFont small = hint->font();
    small.setPixelSize(12);
    hint->setFont(small);
    QPalette dim = hint->palette();
    QColor dimText = text;
    dimText.setAlphaF(0.65);
    dim.setColor(QPalette::WindowText, dimText);
    hint->setPalette(dim);
    column->addWidget(hint);

    _communityRow = new QWidget(this);
    auto* communityLayout = new QVBoxLayout(_communityRow);
    communityLayout->setContentsMargins(0, 0, 0, 0);
    _community = new ToggleSwitch(t().showInCommunity(), _communityRow);
    _community->setStyleSheet(switchStyle);
    _community->setTrackAtEnd(true);
    communityLayout->addWidget(_community);
    column->addWidget(_communityRow);

    _linkBox = new QWidget(this);
    _linkBox->setObjectName(QStringLiteral("linkBox"));
    QColor boxTint = tint;
    boxTint.setAlphaF(0.2);
    // The `#linkBox` selector keeps the tint off the label and the button inside. `HexArgb` is
    // needed because the plain `name()` drops the alpha: the fallback tint at 0.2 becomes
    // #337b1fa2.
    _linkBox->setStyleSheet(QStringLiteral("#linkBox { background: %1; border-radius: 10px; }")
                                .arg(boxTint.name(QColor::HexArgb)));
    _linkBox->setAttribute(Qt::WA_StyledBackground, true);
    auto* linkRow = new QHBoxLayout(_linkBox);
    linkRow->setContentsMargins(12, 8, 8, 8);
    _link = new QLabel(_linkBox);
    QFont mono = _link->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    _link->setFont(mono);
    // Keeps the label from interpreting any part of the link as markup.
    _link->setTextFormat(Qt::PlainText);
    _link->setMinimumWidth(100);
    // With `Ignored` the length of the text has no say in the label's width, so a long link cannot
    // widen the row. The minimum of 100 matches the lower bound in `fitLink()`.
    _link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linkRow->addWidget(_link, 1);
    _copy = new QToolButton(_linkBox);
    _copy->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-copy.svg"), text, 20, devicePixelRatioF())));
    _copy->setIconSize(QSize(20, 20));
    _copy->setAutoRaise(true);
    _copy->setToolTip(t().copyLink());
    _copy->setAccessibleName(t().copyLink());
    _copy->setCursor(Qt::PointingHandCursor);
    connect(_copy, &QToolButton::clicked, this, &SharingBottomSheet::copyLink);
    linkRow->addWidget(_copy);
    column->addWidget(_linkBox);

    _close = new QPushButton(t().close(), this);
    _close->setFlat(true);
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(_close, 0, Qt::AlignHCenter);

    // `clicked` is used rather than `toggled` because `setChecked()` does not emit it. The
    // switches that `refresh()` sets from the holders therefore never call the callbacks again.
    connect(_public, &QCheckBox::clicked, this, [onPublicChanged](bool value) { onPublicChanged(value); });
    connect(_community, &QCheckBox::clicked, this,
            [onCommunityVisibleChanged](bool value) { onCommunityVisibleChanged(value); });
    // The holders have different value types, so they are cast to their common base to share one
    // loop and one slot.
    for (HolderBase* holder : {static_cast<HolderBase*>(isPublic), static_cast<HolderBase*>(communityVisible),
                               static_cast<HolderBase*>(publicToken)})
        connect(holder, &HolderBase::changed, this, &SharingBottomSheet::refresh);
    refresh();
}

void SharingBottomSheet::refresh() {
    // Once any holder is gone the sheet keeps what it last showed.
    if (!_isPublic || !_communityVisible || !_token)
        return;
    const bool isPublic = _isPublic->state();
    _public->setChecked(isPublic);
    _community->setChecked(_communityVisible->state());
    _communityRow->setVisible(isPublic);
    const std::optional<QString> token = _token->state();
    // A token alone is not enough: the link is hidden while the note is not public, and also when
    // it is public but the token is missing or empty.
    const bool showLink = isPublic && token && !token->isEmpty();
    _linkBox->setVisible(showLink);
    if (showLink) {
        const QString link = _getPublicLink(QStringLiteral("note"), *token);
        _link->setToolTip(link);
        _link->setAccessibleName(link);
        // The label's text may be a shortened form, so the full link is kept as a property for
        // `fitLink()` to start from after each resize.
        _link->setProperty("link", link);
        fitLink();
    }
    // Showing or hiding rows changes the height needed. A sheet not yet on screen is placed by
    // `showEvent()` instead.
    if (isVisible())
        placeAtBottom();
}

void SharingBottomSheet::fitLink() {
    const QString link = _link->property("link").toString();
    // Until the sheet is laid out the label has no width of its own: the box's width then.
    const int width =
        _link->isVisible() ? _link->width() : _linkBox->width() - _copy->sizeHint().width() - 28;
    _link->setText(_link->fontMetrics().elidedText(link, Qt::ElideMiddle, qMax(100, width)));
}

// Builds the link anew from the token instead of taking the label's text, which may have its
// middle cut out. Without a token the clipboard is left as it was.
void SharingBottomSheet::copyLink() {
    if (!_token || !_token->state())
        return;
    _registry.read(clipboardProvider)->setText(_getPublicLink(QStringLiteral("note"), *_token->state()));
    // Said right above the sheet, where the user is looking, leaving its buttons in view.
    SnackBar::showAbove(this, t().linkCopied());
}

// The base class may position the dialog itself, so the sheet's own placement has to come last. It
// is called here directly because `refresh()` returns early, without placing, when a holder is
// gone.
void SharingBottomSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
    placeAtBottom();
}

void SharingBottomSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Deferred to the next turn of the event loop, so the label is measured after the layouts have
    // given it its new width.
    if (_linkBox->isVisible())
        QTimer::singleShot(0, this, &SharingBottomSheet::fitLink);
}

void SharingBottomSheet::placeAtBottom() {
    // Along the bottom edge of the window that opened it, growing upwards as rows appear.
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host)
        return;
    // At most 560 wide and centred: a host 1000 wide gives a sheet of 560 at x = 220, a host 400
    // wide gives 400 at x = 0.
    const int width = qMin(host->width(), 560);
    // Rows may just have been shown or hidden; the layout has to be brought up to date before it
    // is asked for a height.
    layout()->activate();
    const int wanted =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    // The size is fixed before the move, since the position below is worked out from the new
    // `height()`. The layout's minimum height is the floor, so rows are not squeezed.
    setFixedSize(width, qMax(wanted, layout()->totalMinimumSize().height()));
    move(host->mapToGlobal(QPoint((host->width() - width) / 2, host->height() - height())));
    // A window that reaches past the screen's bottom (a large scale factor, a short screen) would
    // take the sheet's buttons with it: the sheet, frame and all, stays on the screen.
    if (const QScreen* screen = host->screen()) {
        const QRect frame = frameGeometry();
        const QRect inside = WindowPlacementRules::keptOnScreen(frame, screen->availableGeometry());
        // Moves by the difference between the two rectangles: a corrected frame that starts 100
        // higher shifts the sheet up by 100, and an unchanged one leaves it in place.
        move(pos() + (inside.topLeft() - frame.topLeft()));
    }
}
