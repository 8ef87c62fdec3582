#include "features/newsletters/screens/newsletter_list_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/router/ui/root_navigator.h"
#include "shared/widgets/page_title.h"
#include "features/newsletters/providers/newsletter_provider.h"
#include "features/newsletters/screens/newsletter_parts.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/elided_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int marginH = 16;
constexpr int marginV = 6;
constexpr int pad = 14;
constexpr int chevronWidth = 20;
const QColor unreadDot(0x21, 0x96, 0xF3);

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

void NewsletterListModel::setNewsletters(const QList<NewsletterModel>& list) {
    beginResetModel();
    m_list = list;
    endResetModel();
}

int NewsletterListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.size());
}

QVariant NewsletterListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    const NewsletterModel& n = m_list.at(index.row());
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
    m_tint = tint;
    m_text = text;
}

QSize NewsletterTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics title(titleFont(option.font, true));
    const QFontMetrics small(smallFont(option.font));
    return QSize(option.rect.width(),
                 2 * marginV + 2 * pad + title.height() + 6 + 2 * small.height() + 6 + small.height());
}

void NewsletterTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const auto* model = qobject_cast<const NewsletterListModel*>(index.model());
    if (!model || index.row() >= model->newsletters().size())
        return;
    const NewsletterModel& n = model->newsletters().at(index.row());
    const bool unread = !n.isRead;
    const QRect tile = option.rect.adjusted(marginH, marginV, -marginH, -marginV);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);

    QColor fill = m_tint;
    fill.setAlphaF(unread ? 0.12 : 0.0);
    painter->setBrush(fill);
    QColor border = unread ? m_tint : QColor(0x9E, 0x9E, 0x9E);
    border.setAlphaF(unread ? 0.35 : 0.6);
    painter->setPen(QPen(border, 1));
    if (option.state & QStyle::State_MouseOver)
        painter->setBrush(fill.alphaF() > 0 ? fill.darker(105) : QColor(128, 128, 128, 20));
    painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 12, 12);
    }

    // Laid out left to right, then mirrored for a right-to-left interface.
    const auto place = [&](const QRect& r) { return QStyle::visualRect(option.direction, tile, r); };
    const QRect content = tile.adjusted(pad, pad, -pad - chevronWidth, -pad);
    const QFont tf = titleFont(option.font, unread);
    const QFontMetrics tm(tf);
    const int dot = unread ? 10 : 0;
    QRect titleRect(content.left(), content.top(), content.width() - (unread ? dot + 8 : 0), tm.height());
    painter->setFont(tf);
    painter->setPen(m_text);
    painter->drawText(place(titleRect), int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                      tm.elidedText(n.title, Qt::ElideRight, titleRect.width()));
    if (unread) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(unreadDot);
        const QRect dotRect(content.right() + 1 - dot, titleRect.center().y() - dot / 2, dot, dot);
        painter->drawEllipse(place(dotRect));
    }

    const QFont sf = smallFont(option.font);
    const QFontMetrics sm(sf);
    QColor dimmed = m_text;
    dimmed.setAlphaF(0.7);
    painter->setFont(sf);
    painter->setPen(dimmed);
    const QStringList lines = elidedLines(sf, n.preview().simplified(), content.width(), 2);
    int y = titleRect.bottom() + 1 + 6;
    for (int i = 0; i < 2; ++i) {
        const QRect line(content.left(), y, content.width(), sm.height());
        if (i < lines.size())
            painter->drawText(place(line), int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                              lines.at(i));
        y += sm.height();
    }
    y += 6;
    dimmed.setAlphaF(0.55);
    painter->setPen(dimmed);
    painter->drawText(place(QRect(content.left(), y, content.width(), sm.height())),
                      int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
                      newsletterDay(n.publishedAt));

    // The chevron, pointing the way of reading.
    const QRect chevron(tile.right() - pad - chevronWidth + 6, tile.center().y() - 6, 8, 12);
    const QRect c = place(chevron);
    painter->setPen(QPen(dimmed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    if (option.direction == Qt::LeftToRight)
        painter->drawPolyline(QPolygon{c.topLeft(), QPoint(c.right(), c.center().y()), c.bottomLeft()});
    else
        painter->drawPolyline(QPolygon{c.topRight(), QPoint(c.left(), c.center().y()), c.bottomRight()});
    painter->restore();
}

NewsletterListScreen::NewsletterListScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_holder(registry.read(newslettersProvider))
    , m_title(NewsletterParts::heading(this))
    , m_stack(new QStackedWidget(this))
    , m_loading(NewsletterParts::loadingView(this))
    , m_errorPage(NewsletterParts::errorView(QStringLiteral("Error loading newsletters"), &m_retry, this))
    , m_empty(new QLabel(this))
    , m_list(new QListView(this))
    , m_model(new NewsletterListModel(this))
    , m_tile(new NewsletterTile(this)) {
    // Reached from the rail: the bar names this screen, not the place left.
    PageTitle::bind(registry, this, [] { return t().newsletters(); });
    setObjectName(QStringLiteral("NewsletterListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    m_title->setContentsMargins(16, 0, 16, 4);
    column->addWidget(m_title);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("newslettersEmpty"));
    m_list->setObjectName(QStringLiteral("newsletterList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_tile);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, &NewsletterListScreen::open);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_holder)
            m_holder->refresh();
    });
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorPage);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);
    m_open = [this](const QString& id) {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->push(routeOf(id));
    };
    connect(m_holder, &HolderBase::changed, this, &NewsletterListScreen::render);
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
    return m_stack->currentWidget();
}

void NewsletterListScreen::render() {
    if (!m_holder)
        return;
    const auto& state = m_holder->state();
    if (state.loading) {
        m_stack->setCurrentWidget(m_loading);
    } else if (state.failed()) {
        m_stack->setCurrentWidget(m_errorPage);
    } else if (state.value.isEmpty()) {
        m_model->setNewsletters({});
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_model->setNewsletters(state.value);
        m_stack->setCurrentWidget(m_list);
    }
}

void NewsletterListScreen::open(const QModelIndex& index) {
    if (index.isValid() && m_open)
        m_open(index.data(NewsletterListModel::IdRole).toString());
}

bool NewsletterListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            m_list->currentIndex().isValid()) {
            open(m_list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NewsletterListScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F));
    m_tile->setColors(palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8)), text);
    QColor dimmed = text;
    dimmed.setAlphaF(0.6);
    m_empty->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(dimmed.name(QColor::HexArgb)));
    m_title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(text.name(QColor::HexArgb)));
    m_list->viewport()->update();
}

void NewsletterListScreen::retranslate() {
    m_title->setText(t().newsletters());
    m_empty->setText(t().noNewslettersAvailable());
    m_retry->setText(t().retry());
    m_list->setAccessibleName(t().newsletters());
}

void NewsletterListScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
