#include "features/notes/widgets/sharing_bottom_sheet.h"

#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/tinted_icon.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

SharingBottomSheet::SharingBottomSheet(Registry& registry, BoolNotifier* isPublic,
                                         BoolNotifier* communityVisible, TokenNotifier* publicToken,
                                         bool isSaving, std::function<void(bool)> onPublicChanged,
                                         std::function<void(bool)> onCommunityVisibleChanged,
                                         LinkBuilder getPublicLink, QWidget* parent)
    : QDialog(parent)
    , m_registry(registry)
    , m_isPublic(isPublic)
    , m_communityVisible(communityVisible)
    , m_token(publicToken)
    , m_getPublicLink(std::move(getPublicLink)) {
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
    m_public = new ToggleSwitch(t().makePublic(), this);
    m_public->setStyleSheet(switchStyle);
    m_public->setTrackAtEnd(true);
    m_public->setEnabled(!isSaving);
    column->addWidget(m_public);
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

    m_communityRow = new QWidget(this);
    auto* communityLayout = new QVBoxLayout(m_communityRow);
    communityLayout->setContentsMargins(0, 0, 0, 0);
    m_community = new ToggleSwitch(t().showInCommunity(), m_communityRow);
    m_community->setStyleSheet(switchStyle);
    m_community->setTrackAtEnd(true);
    communityLayout->addWidget(m_community);
    column->addWidget(m_communityRow);

    m_linkBox = new QWidget(this);
    m_linkBox->setObjectName(QStringLiteral("linkBox"));
    QColor boxTint = tint;
    boxTint.setAlphaF(0.2);
    m_linkBox->setStyleSheet(QStringLiteral("#linkBox { background: %1; border-radius: 10px; }")
                                 .arg(boxTint.name(QColor::HexArgb)));
    m_linkBox->setAttribute(Qt::WA_StyledBackground, true);
    auto* linkRow = new QHBoxLayout(m_linkBox);
    linkRow->setContentsMargins(12, 8, 8, 8);
    m_link = new QLabel(m_linkBox);
    QFont mono = m_link->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_link->setFont(mono);
    m_link->setTextFormat(Qt::PlainText);
    m_link->setMinimumWidth(100);
    m_link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linkRow->addWidget(m_link, 1);
    m_copy = new QToolButton(m_linkBox);
    m_copy->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-copy.svg"), text, 20, devicePixelRatioF())));
    m_copy->setIconSize(QSize(20, 20));
    m_copy->setAutoRaise(true);
    m_copy->setToolTip(t().copyLink());
    m_copy->setAccessibleName(t().copyLink());
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QToolButton::clicked, this, &SharingBottomSheet::copyLink);
    linkRow->addWidget(m_copy);
    column->addWidget(m_linkBox);

    m_close = new QPushButton(t().close(), this);
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_close, 0, Qt::AlignHCenter);

    connect(m_public, &QCheckBox::clicked, this, [onPublicChanged](bool value) { onPublicChanged(value); });
    connect(m_community, &QCheckBox::clicked, this,
            [onCommunityVisibleChanged](bool value) { onCommunityVisibleChanged(value); });
    for (HolderBase* holder : {static_cast<HolderBase*>(isPublic), static_cast<HolderBase*>(communityVisible),
                               static_cast<HolderBase*>(publicToken)})
        connect(holder, &HolderBase::changed, this, &SharingBottomSheet::refresh);
    refresh();
}

void SharingBottomSheet::refresh() {
    if (!m_isPublic || !m_communityVisible || !m_token)
        return;
    const bool isPublic = m_isPublic->state();
    m_public->setChecked(isPublic);
    m_community->setChecked(m_communityVisible->state());
    m_communityRow->setVisible(isPublic);
    const std::optional<QString> token = m_token->state();
    const bool showLink = isPublic && token && !token->isEmpty();
    m_linkBox->setVisible(showLink);
    if (showLink) {
        const QString link = m_getPublicLink(QStringLiteral("note"), *token);
        m_link->setToolTip(link);
        m_link->setAccessibleName(link);
        m_link->setProperty("link", link);
        fitLink();
    }
    if (isVisible())
        placeAtBottom();
}

void SharingBottomSheet::fitLink() {
    const QString link = m_link->property("link").toString();
    // Until the sheet is laid out the label has no width of its own: the box's width then.
    const int width =
        m_link->isVisible() ? m_link->width() : m_linkBox->width() - m_copy->sizeHint().width() - 28;
    m_link->setText(m_link->fontMetrics().elidedText(link, Qt::ElideMiddle, qMax(100, width)));
}

void SharingBottomSheet::copyLink() {
    if (!m_token || !m_token->state())
        return;
    m_registry.read(clipboardProvider)->setText(m_getPublicLink(QStringLiteral("note"), *m_token->state()));
    // Said in the sheet, where the user is looking: the page underneath is covered by it.
    SnackBar::show(this, t().linkCopied());
}

void SharingBottomSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
    placeAtBottom();
}

void SharingBottomSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_linkBox->isVisible())
        QTimer::singleShot(0, this, &SharingBottomSheet::fitLink);
}

void SharingBottomSheet::placeAtBottom() {
    // Along the bottom edge of the window that opened it, growing upwards as rows appear.
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host)
        return;
    const int width = qMin(host->width(), 560);
    layout()->activate();
    const int wanted =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setFixedSize(width, qMax(wanted, layout()->totalMinimumSize().height()));
    move(host->mapToGlobal(QPoint((host->width() - width) / 2, host->height() - height())));
}
