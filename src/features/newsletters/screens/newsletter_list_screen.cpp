/*
 * Shows the newsletters as a list of painted tiles, with separate pages for loading, failure and
 * an empty list. The holder's changed signal leads to render(), which picks the page and hands the
 * newsletters to the list model; the tile delegate then draws each row straight from that model. A
 * click, an activating key or a screen reader's press ends in open(), which passes the row's id to
 * a replaceable callback. Colours and texts are set apart from the state, when the theme or the
 * language changes.
 */
#include "features/newsletters/screens/newsletter_list_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/shortcut_table.h"
#include "features/newsletters/providers/newsletter_provider.h"
#include "features/newsletters/screens/newsletter_parts.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/page_back_button.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/settings_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// sizeHint() and paint() both build on these distances, so a change to the layout has to be made
// in both.
constexpr int marginH = 16;
constexpr int marginV = 6;
constexpr int pad = 14;
constexpr int chevronWidth = 20;
const QColor unreadDot(0x21, 0x96, 0xF3);

// Bold text can be taller and wider than regular, so measuring and drawing must use the font for
// the same read state.
QFont titleFont(const QFont& base, bool unread) {
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 1.1);
    f.setBold(unread);
    return f;
}

QFont smallFont(const QFont& base) {
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.9);
    return f;
}
} // namespace

// The whole list is replaced in a reset, which makes the view drop its current index along with
// the old rows.
void NewsletterListModel::setNewsletters(const QList<NewsletterModel>& list) {
    beginResetModel();
    _list = list;
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int NewsletterListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_list.size());
}

QVariant NewsletterListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _list.size())
        return {};
    const NewsletterModel& n = _list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return n.title;
    case IdRole:
        return n.id;
    case ReadRole:
        return n.isRead;
    default:
        return {};
    }
}

void NewsletterTile::setColors(const QColor& tint, const QColor& text) {
    _tint = tint;
    _text = text;
}

// The height does not depend on the row: the bold title font is measured even for read
// newsletters, and two preview lines are always reserved. With a title height of 20 and a small
// height of 16 it is 12 + 28 + 20 + 6 + 32 + 6 + 16 = 120.
QSize NewsletterTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics title(titleFont(option.font, true));
    const QFontMetrics small(smallFont(option.font));
    return QSize(option.rect.width(),
                 2 * marginV + 2 * pad + title.height() + 6 + 2 * small.height() + 6 + small.height());
}

void NewsletterTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // The preview and the date have no role in data(), so the newsletter is taken from the model
    // itself. Behind a proxy model the cast would fail and nothing would be drawn.
    const auto* model = qobject_cast<const NewsletterListModel*>(index.model());
    if (!model || index.row() >= model->newsletters().size())
        return;
    const NewsletterModel& n = model->newsletters().at(index.row());
    const bool unread = !n.isRead;
    const QRect tile = option.rect.adjusted(marginH, marginV, -marginH, -marginV);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Makes AlignLeading mean the right edge in a right-to-left interface.
    painter->setLayoutDirection(option.direction);

    QColor fill = _tint;
    fill.setAlphaF(unread ? 0.12 : 0.0);
    painter->setBrush(fill);
    // The tile's texts are read on its tint as it shows over the list's page, also under the pointer.
    const QColor page = option.palette.color(QPalette::Window);
    // Two grounds, at rest and under the pointer. They repeat the fills used for the brush, where
    // a read tile has none at rest and a faint grey of alpha 20 out of 255 on hover, so both
    // places have to change together.
    const QList<QColor> grounds{blendColors(fill, page, fill.alphaF()),
                                blendColors(fill.alphaF() > 0 ? fill.darker(105) : QColor(128, 128, 128),
                                            page, fill.alphaF() > 0 ? fill.alphaF() : 20 / 255.0)};
    QColor border = unread ? _tint : QColor(0x9E, 0x9E, 0x9E);
    border.setAlphaF(unread ? 0.35 : 0.6);
    painter->setPen(QPen(border, 1));
    if (option.state & QStyle::State_MouseOver)
        painter->setBrush(fill.alphaF() > 0 ? fill.darker(105) : QColor(128, 128, 128, 20));
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps its straight
    // edges sharp.
    painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        // A two-pixel pen reaches one pixel to each side of its path, so an inset of 1 keeps the
        // focus ring inside the tile.
        painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 12, 12);
    }

    // Laid out left to right, then mirrored for a right-to-left interface.
    const auto place = [&](const QRect& r) { return QStyle::visualRect(option.direction, tile, r); };
    // The chevron's column is taken off the end, so no text runs under it.
    const QRect content = tile.adjusted(pad, pad, -pad - chevronWidth, -pad);
    const QFont tf = titleFont(option.font, unread);
    const QFontMetrics tm(tf);
    const int dot = unread ? 10 : 0;
    // An unread title gives up 18 pixels, 10 for the dot and 8 for the gap before it. A read title
    // has the full width.
    QRect titleRect(content.left(), content.top(), content.width() - (unread ? dot + 8 : 0), tm.height());
    painter->setFont(tf);
    painter->setPen(readableOn(grounds, _text));
    painter->drawText(place(titleRect), int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                      tm.elidedText(n.title, Qt::ElideRight, titleRect.width()));
    if (unread) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(unreadDot);
        // QRect::right() is the last pixel inside the rectangle, so the + 1 makes the dot end
        // exactly at the content's edge.
        const QRect dotRect(content.right() + 1 - dot, titleRect.center().y() - dot / 2, dot, dot);
        painter->drawEllipse(place(dotRect));
    }

    const QFont sf = smallFont(option.font);
    const QFontMetrics sm(sf);
    painter->setFont(sf);
    painter->setPen(readableOn(grounds, withOpacity(_text, 0.7), smallTextRatio));
    // Line breaks and runs of spaces are collapsed first, so gaps left by removed tags do not use
    // up the two lines.
    const QStringList lines = elidedLines(sf, n.preview().simplified(), content.width(), 2);
    int y = titleRect.bottom() + 1 + 6;
    for (int i = 0; i < 2; ++i) {
        const QRect line(content.left(), y, content.width(), sm.height());
        if (i < lines.size())
            painter->drawText(place(line), int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                              lines.at(i));
        // Moves on even when there is no second line, so the date stands at the same height in
        // every tile, as sizeHint() reserves it.
        y += sm.height();
    }
    y += 6;
    const QColor dimmed = readableOn(grounds, withOpacity(_text, 0.55), smallTextRatio);
    painter->setPen(dimmed);
    painter->drawText(place(QRect(content.left(), y, content.width(), sm.height())),
                      int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                      newsletterDay(n.publishedAt));

    // The chevron, pointing the way of reading.
    const QRect chevron(tile.right() - pad - chevronWidth + 6, tile.center().y() - 6, 8, 12);
    // Mirroring moves the rectangle but does not flip the shape inside it, so the points are
    // chosen by direction below.
    const QRect c = place(chevron);
    painter->setPen(QPen(dimmed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    if (option.direction == Qt::LeftToRight)
        painter->drawPolyline(QPolygon{c.topLeft(), QPoint(c.right(), c.center().y()), c.bottomLeft()});
    else
        painter->drawPolyline(QPolygon{c.topRight(), QPoint(c.left(), c.center().y()), c.bottomRight()});
    // The view uses the same painter for the other rows, so pen, brush, font and direction must
    // not leak out.
    painter->restore();
}

NewsletterListScreen::NewsletterListScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _holder(registry.read(newslettersProvider))
    , _title(NewsletterParts::heading(this))
    , _stack(new QStackedWidget(this))
    , _loading(NewsletterParts::loadingView(this))
    , _errorPage(NewsletterParts::errorView(QStringLiteral("Error loading newsletters"), &_retry, this))
    , _empty(new QLabel(this))
    , _list(new QListView(this))
    , _model(new NewsletterListModel(this))
    , _tile(new NewsletterTile(this)) {
    // Reached from the rail: the bar names this screen, not the place left.
    PageTitle::bind(registry, this, [] { return t().newsletters(); });
    setObjectName(QStringLiteral("NewsletterListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    // In a narrow window no navigation bar shows beside this page: its own arrow leads back.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 0, 0);
    header->addWidget(makePageBackButton(this, this));
    _title->setContentsMargins(4, 0, 16, 4);
    header->addWidget(_title, 1);
    column->addLayout(header);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setObjectName(QStringLiteral("newslettersEmpty"));
    _list->setObjectName(QStringLiteral("newsletterList"));
    _list->setModel(_model);
    _list->setItemDelegate(_tile);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view may then measure one row and use its size for all, which holds because sizeHint()
    // ignores the index.
    _list->setUniformItemSizes(true);
    _list->setMouseTracking(true);
    _list->viewport()->setCursor(Qt::PointingHandCursor);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Key presses reach eventFilter() before the list handles them itself.
    _list->installEventFilter(this);
    connect(_list, &QListView::clicked, this, &NewsletterListScreen::open);
    // A screen reader's press on a newsletter opens it, as a click does.
    AccessibleControls::setItemsPressable(_list);
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_holder)
            _holder->refresh();
    });
    _stack->addWidget(_loading);
    _stack->addWidget(_errorPage);
    _stack->addWidget(_empty);
    _stack->addWidget(_list);
    column->addWidget(_stack, 1);
    // Only the default: setOpener() replaces it. The navigator is looked up at each opening, and
    // without one nothing happens.
    _open = [this](const QString& id) {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->push(routeOf(id));
    };
    // The signals report later changes only, so the three calls at the end set up the first view
    // from the state already there.
    connect(_holder, &HolderBase::changed, this, &NewsletterListScreen::render);
    connect(registry.read(currentPaletteTokensProvider), &HolderBase::changed, this,
            &NewsletterListScreen::applyColors);
    applyColors();
    retranslate();
    render();
}

QString NewsletterListScreen::routeOf(const QString& newsletterId) {
    return routeLocation(RouteId::Newsletter, {newsletterId});
}

QWidget* NewsletterListScreen::shownState() const {
    return _stack->currentWidget();
}

void NewsletterListScreen::render() {
    // The holder is not owned by the screen and is held in a QPointer. Once it is gone, the page
    // last shown stays.
    if (!_holder)
        return;
    const auto& state = _holder->state();
    if (state.loading) {
        _stack->setCurrentWidget(_loading);
    } else if (state.failed()) {
        // Tested before the empty case, because a failed fetch also leaves the value empty and
        // would otherwise read as having no newsletters.
        _stack->setCurrentWidget(_errorPage);
    } else if (state.value.isEmpty()) {
        _model->setNewsletters({});
        _stack->setCurrentWidget(_empty);
    } else {
        _model->setNewsletters(state.value);
        _stack->setCurrentWidget(_list);
    }
}

void NewsletterListScreen::open(const QModelIndex& index) {
    // The id is read from the model at this moment, so the callback receives a plain text and no
    // index that a reset could invalidate.
    if (index.isValid() && _open)
        _open(index.data(NewsletterListModel::IdRole).toString());
}

bool NewsletterListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list && event->type() == QEvent::KeyPress) {
        if (Shortcuts::matches(Shortcuts::Action::Activate, static_cast<QKeyEvent*>(event)) &&
            _list->currentIndex().isValid()) {
            open(_list->currentIndex());
            // Returning true consumes the key, so the list does not act on it as well. Without a
            // current row the key goes on to the list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NewsletterListScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F));
    // The second colour in each lookup is the fallback passed for a palette entry that is not
    // found.
    _tile->setColors(palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8)), text);
    // this-> is needed because the local variable named palette hides the widget's method.
    const QColor page = this->palette().color(QPalette::Window);
    // HexArgb writes the alpha too, as #AARRGGBB; the default form of name() would drop it.
    _empty->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                              .arg(readableOn(page, withOpacity(text, 0.6)).name(QColor::HexArgb)));
    _title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(readableOn(page, text).name(QColor::HexArgb)));
    // The delegate is not a widget and setColors() only stores the colours, so the visible tiles
    // need this repaint to show them.
    _list->viewport()->update();
}

// Runs once from the constructor and again at each language change, so a translated text set here
// follows the language.
void NewsletterListScreen::retranslate() {
    _title->setText(t().newsletters());
    _empty->setText(t().noNewslettersAvailable());
    _retry->setText(t().retry());
    _list->setAccessibleName(t().newsletters());
}

void NewsletterListScreen::changeEvent(QEvent* event) {
    // The event still goes on to QWidget afterwards, as do all other changes.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
