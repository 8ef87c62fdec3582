/*
 * Shows one public note or page, found by its token; _isPage chooses the provider, the margins,
 * the wording and whether there is a coloured card. Changes of the loader's state and of the
 * palette both lead to rebuild(), which redoes the header and then puts one of four views in
 * front: loading, error, content or empty. The load itself starts after the first show event. On a
 * note, the text colour is worked out against the card as it looks over the page.
 */
#include "features/community/screens/public_content_viewer.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "core/utils/spawn.h"
#include "features/community/providers/public_content_provider.h"
#include "features/community/screens/community_page_colors.h"
#include "features/community/widgets/load_failure_view.h"
#include "features/pages/widgets/public_link.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/page_back_button.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// _holder is looked up with the member _token, since the parameter has been moved from by then.
// This relies on the header declaring _token before _holder.
PublicContentViewer::PublicContentViewer(Registry& registry, QString token, bool isPage, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _token(std::move(token))
    , _isPage(isPage)
    , _holder(registry.read(isPage ? publicPageProvider(_token) : publicNoteProvider(_token)))
    , _header(new QWidget(this))
    , _title(new ElidedLabel(QString(), 1, _header))
    , _share(new QToolButton(_header))
    , _stack(new QStackedLayout)
    , _loadingView(new QWidget(this))
    , _errorView(new LoadFailureView(this))
    , _contentView(new QWidget(this))
    , _paper(new QFrame(_contentView))
    , _view(new SafeHtmlView(registry, _paper))
    , _empty(centredLabel(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A long title ends in "…".
    _title->setHeightMode(ElidedLabel::Height::AtLeastLines);
    layOutPageHeader(this, _header, _title, _share);
    connect(_share, &QToolButton::clicked, this, &PublicContentViewer::share);
    column->addWidget(_header);
    column->addLayout(_stack, 1);

    fillWithBusyRing(_loadingView);
    _stack->addWidget(_loadingView);

    _stack->addWidget(_errorView);

    auto* contentColumn = new QVBoxLayout(_contentView);
    contentColumn->setContentsMargins(isPage ? 16 : 24, 16, isPage ? 16 : 24, 24);
    auto* paperColumn = new QVBoxLayout(_paper);
    // A note keeps 20 pixels between the card's edge and its text; a page has no visible card and
    // needs no inner margin.
    paperColumn->setContentsMargins(isPage ? 0 : 20, isPage ? 0 : 20, isPage ? 0 : 20, isPage ? 0 : 20);
    _view->setFrameShape(QFrame::NoFrame);
    // Both the style and the viewport leave the background unpainted, so that the note's paper or
    // the page's ground shows through the text view.
    _view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    _view->viewport()->setAutoFillBackground(false);
    paperColumn->addWidget(_view);
    // The QFrame#paper rule in rebuild() matches this name, which keeps the fill off other frames
    // inside the card. Change both together.
    _paper->setObjectName(QStringLiteral("paper"));
    if (!isPage) {
        auto* shadow = new QGraphicsDropShadowEffect(_paper);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 70));
        _paper->setGraphicsEffect(shadow);
    }
    contentColumn->addWidget(_paper);
    _stack->addWidget(_contentView);
    _stack->addWidget(_empty);

    connect(_holder, &HolderBase::changed, this, &PublicContentViewer::rebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &PublicContentViewer::rebuild);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &PublicContentViewer::rebuild);
    // A first pass right away, so that the header and the stack match the loader's state before it
    // sends a signal.
    rebuild();
}

void PublicContentViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the same viewer does not load again.
    if (_started)
        return;
    _started = true;
    // Every opening loads again.
    QTimer::singleShot(0, this,
                       [this] { spawn(_holder->load(), QStringLiteral("PublicContentViewer.load")); });
}

QString PublicContentViewer::titleText() const {
    // The whole title, even where the header shows it cut.
    return _title->fullText();
}

QString PublicContentViewer::errorHeading() const {
    return _errorView->heading()->text();
}

QString PublicContentViewer::errorText() const {
    return _errorView->reason()->text();
}

// The order of the checks decides the view: loading hides an error or older HTML, and an error
// hides older HTML. The header is redone before them, so the title and the share button follow the
// state in each case.
void PublicContentViewer::rebuild() {
    const PublicContentState& state = _holder->state();
    const CommunityPageColors page = CommunityPageColors::current(_registry);
    const QColor& text = page.text;
    const QColor& dim = page.dim;
    page.applyTo(this);

    // A missing title and an empty one both fall back to the translated generic name.
    const QString title = state.title && !state.title->isEmpty()
                              ? *state.title
                              : (_isPage ? t().publicPage() : t().publicNote());
    _title->setFullText(title);
    // The text is read as the note or page it shows.
    _view->setAccessibleName(title);
    _title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    // The title bar is shared, so a hidden viewer must not write to it; an equal title is not set
    // again.
    if (_registry.read(titleBarProvider)->state() != title && isVisible())
        _registry.read(titleBarProvider)->set(title);
    const bool hasHtml = state.html && !state.html->isEmpty();
    _share->setVisible(hasHtml);
    _share->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/ui/icon-share.svg"), text, 22, devicePixelRatioF())));
    _share->setToolTip(t().copyLink());
    _share->setAccessibleName(t().copyLink());

    if (state.isLoading) {
        _shown = Shown::Loading;
        _stack->setCurrentWidget(_loadingView);
        return;
    }
    if (state.error) {
        _shown = Shown::Error;
        // Coloured only on this path, as the view is in front only here; a palette change during
        // an error comes through rebuild() again.
        _errorView->setColors(text, dim);
        _errorView->heading()->setText(_isPage ? QStringLiteral("Error loading page")
                                               : QStringLiteral("Error loading note"));
        _errorView->reason()->setText(*state.error);
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (hasHtml) {
        _shown = Shown::Content;
        // A page gets no fill, so the screen's own ground stays visible behind it.
        if (!_isPage) {
            const QColor paper =
                PublicContentRules::_parseColor(state.paperColor.value_or(QStringLiteral("#FFFFFF")));
            _paper->setStyleSheet(QStringLiteral("QFrame#paper { background: %1; border-radius: 16px; }")
                                      .arg(paper.name(QColor::HexArgb)));
        }
        // ink is the colour of the text and ground the opaque colour behind it; the link colour
        // below is fitted to the same ground.
        QColor ink = text;
        QColor ground = page.background;
        ground.setAlpha(255);
        if (!_isPage) {
            // The palette's text colour can vanish on the note's paper (light text on a white
            // card): the paper, as drawn over the page, then gets a colour that reads on it.
            const QColor paper =
                PublicContentRules::_parseColor(state.paperColor.value_or(QStringLiteral("#FFFFFF")));
            QColor opaqueText = text;
            opaqueText.setAlpha(255);
            QColor under = page.background;
            under.setAlpha(255);
            // An opaque paper comes out unchanged, while a translucent one is mixed with the page,
            // so contrast is measured against what the reader sees.
            const QColor shown = composited(paper, under);
            ink = readableOn(shown, opaqueText);
            ground = shown;
        }
        // The paragraphs take the view's own text colour, not the style sheet's.
        _view->setTextColor(ink);
        // The same blue as styleSheet()'s default link colour, but first made readable on the
        // ground.
        const QString style =
            PublicContentRules::styleSheet(ink, readableOn(ground, QColor(0x60, 0xA5, 0xFA)));
        // rebuild() runs on each loader or palette signal, yet the document is set again only when
        // the HTML or the style differs. The style is part of the key because a new palette can
        // change the ink while the HTML stays the same.
        if (*state.html + style != _rendered) {
            _rendered = *state.html + style;
            _view->setStyledHtml(*state.html, style);
        }
        _stack->setCurrentWidget(_contentView);
        return;
    }
    // Loaded without an error, but the HTML is missing or empty.
    _shown = Shown::Empty;
    _empty->setText(_isPage ? t().emptyPageContent() : QStringLiteral("This note has no content."));
    _empty->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dim.name(QColor::HexArgb)));
    _stack->setCurrentWidget(_empty);
}

// Does not look at the state: the button is hidden while there is no HTML, but a direct call goes
// through regardless.
void PublicContentViewer::share() {
    copyPublicLink(_registry, this, _isPage ? QStringLiteral("page") : QStringLiteral("note"), _token);
}
