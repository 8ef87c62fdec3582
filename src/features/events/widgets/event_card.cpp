#include "features/events/widgets/event_card.h"

#include "core/utils/color_utils.h"
#include "core/utils/css_rgba.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_svg_icon.h"
#include "shared/widgets/tinted_menu.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
QColor withAlphaF(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The round leading mark: an event glyph for an open event, a check mark for a done one.
class LeadingMark final : public QWidget {
public:
    LeadingMark(bool done, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , _done(done)
        , _color(color) {
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(_color, 0.2));
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        // The glyph keeps its colour where it reads on its disc (3:1, with room for the card's own
        // tint under it), else moves as far towards black or white as it must.
        const QColor disc = blendColors(_color, palette().color(QPalette::Window), 0.2);
        QPen pen(readableOn(disc, _color, 3.6), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (_done) {
            const QPointF check[] = {QPointF(12, 20.5), QPointF(17.5, 26), QPointF(28, 15)};
            p.drawPolyline(check, 3);
            return;
        }
        // A small calendar page.
        const QRectF page(12, 13, 16, 15);
        p.drawRoundedRect(page, 2.5, 2.5);
        p.drawLine(QPointF(12, 18), QPointF(28, 18));
        p.drawLine(QPointF(16, 11), QPointF(16, 14.5));
        p.drawLine(QPointF(24, 11), QPointF(24, 14.5));
    }

private:
    bool _done;
    QColor _color;
};
} // namespace

QString EventCard::dateText(const QDateTime& date) {
    return date.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString EventCard::recurrenceLabel(const QString& recurrence) {
    if (recurrence == QLatin1String("none"))
        return t().none();
    if (recurrence == QLatin1String("daily"))
        return t().daily();
    if (recurrence == QLatin1String("weekly"))
        return t().weekly();
    if (recurrence == QLatin1String("monthly"))
        return t().monthly();
    if (recurrence == QLatin1String("custom"))
        return t().custom();
    return recurrence;
}

EventCard::EventCard(Registry& registry, const EventModel& event, const Colors& colors, const QDate& today,
                     QWidget* parent)
    : QWidget(parent)
    , _event(event)
    , _colors(colors)
    , _today(event.date.date() == today)
    , _title(new ElidedLabel(event.title, 2, this))
    , _date(new QLabel(dateText(event.date), this))
    , _recurrence(new QLabel(this))
    , _badge(new QLabel(t().today(), this))
    , _tick(new QPushButton(this))
    , _menu(new QPushButton(QStringLiteral("⋮"), this)) {
    setAccessibleName(event.title + QStringLiteral(", ") +
                      (event.isCompleted ? t().completed() : t().upcoming()));
    // Announced as a button, yet a tap on it does nothing: no Tab stop and no press, so the keys
    // go straight to its tick and its menu, which do something.
    AccessibleControls::setRole(this, QAccessible::Button);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(
        new LeadingMark(event.isCompleted, event.isCompleted ? colors.success : colors.accent, this), 0,
        Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setStrikeOut(event.isCompleted);
    _title->setFont(titleFont);
    // The softer texts stay readable on the card as it shows over the page (its tint, below).
    const QColor card = blendColors(colors.panel, palette().color(QPalette::Window), 0.25);
    setLabelColor(_title, readableOn(card, event.isCompleted ? withAlphaF(colors.text, 0.6) : colors.text));
    texts->addWidget(_title);
    QFont small = _date->font();
    small.setPixelSize(12);
    _date->setFont(small);
    setLabelColor(_date, readableOn(card, withAlphaF(colors.text, 0.7), smallTextRatio));
    texts->addWidget(_date);
    QFont smaller = _recurrence->font();
    smaller.setPixelSize(11);
    _recurrence->setFont(smaller);
    _recurrence->setTextFormat(Qt::PlainText);
    setLabelColor(_recurrence, readableOn(card, withAlphaF(colors.text, 0.5), smallTextRatio));
    _recurrence->setText(QStringLiteral("🔁 ") + recurrenceLabel(event.recurrence));
    _recurrence->setVisible(event.recurrence != QLatin1String("none"));
    texts->addWidget(_recurrence);
    row->addLayout(texts, 1);

    const QColor orange(0xFF, 0x98, 0x00);
    QFont badgeFont = _badge->font();
    badgeFont.setPixelSize(11);
    badgeFont.setBold(true);
    _badge->setFont(badgeFont);
    // Orange on its own tint reads on a dark card but not on a light one: there the text darkens
    // as far as it must.
    const QColor badgeGround = blendColors(orange, card, 0.2);
    _badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
            .arg(readableOn(badgeGround, orange, smallTextRatio).name(), cssRgba(withAlphaF(orange, 0.2))));
    _badge->setVisible(_today);
    row->addWidget(_badge, 0, Qt::AlignVCenter);

    _tick->setFlat(true);
    _tick->setCursor(Qt::PointingHandCursor);
    _tick->setFixedSize(40, 40);
    // A check box: done or not; the tooltip says what a click does.
    AccessibleControls::setRole(_tick, QAccessible::CheckBox);
    AccessibleControls::setChosen(_tick, event.isCompleted);
    _tick->setAccessibleName(t().completed());
    _tick->setAccessibleDescription(event.title);
    _tick->setToolTip(event.isCompleted ? t().upcoming() : t().completed());
    _tick->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                        "QPushButton:focus { border: 1px dashed %1; border-radius: 8px; }")
                             .arg(colors.text.name()));
    auto* tickLayout = new QHBoxLayout(_tick);
    tickLayout->setContentsMargins(4, 4, 4, 4);
    auto* tickIcon =
        new ThemedSvgIcon(registry,
                          event.isCompleted ? QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg")
                                            : QStringLiteral("assets/icons/ui-multi/icon-circle-select.svg"),
                          28, std::nullopt, QStringLiteral("event_check"), _tick);
    tickIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    tickLayout->addWidget(tickIcon, 0, Qt::AlignCenter);
    connect(_tick, &QPushButton::clicked, this, &EventCard::toggleRequested);
    row->addWidget(_tick, 0, Qt::AlignVCenter);

    _menu->setFlat(true);
    _menu->setCursor(Qt::PointingHandCursor);
    _menu->setFixedSize(32, 40);
    _menu->setAccessibleName(t().eventOptions());
    AccessibleControls::setRole(_menu, QAccessible::ButtonMenu);
    QFont menuFont = _menu->font();
    menuFont.setPixelSize(20);
    menuFont.setBold(true);
    _menu->setFont(menuFont);
    _menu->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }"
                                        "QPushButton:focus { border: 1px dashed %1; border-radius: 8px; }")
                             .arg(colors.text.name()));
    connect(_menu, &QPushButton::clicked, this, &EventCard::openMenu);
    row->addWidget(_menu, 0, Qt::AlignVCenter);
}

QColor EventCard::borderColor() const {
    return _event.isCompleted ? withAlphaF(_colors.success, 0.3) : withAlphaF(Qt::white, 0.1);
}

void EventCard::openMenu() {
    // Opened, never run in a loop of its own: it belongs to the card and goes with it, and once
    // closed it goes by itself. A choice is acted on from the event loop, after the menu is done.
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The entries read on the menu and on the highlight under the pointer or the keys.
    const QColor highlight = withAlphaF(Qt::white, 0.12);
    const QList<QColor> grounds{_colors.panel, blendColors(highlight, _colors.panel, highlight.alphaF())};
    const QString sheet =
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 4px; color: %3; }"
                       "QMenu::item { padding: 6px 18px 6px 8px; border-radius: 6px; }"
                       "QMenu::item:selected { background: %4; }")
            .arg(_colors.panel.name(), cssRgba(withAlphaF(Qt::white, 0.15)),
                 readableOn(grounds, _colors.text).name(), cssRgba(highlight));
    QAction* edit = menu->addAction(t().editEvent());
    edit->setData(QStringLiteral("edit"));
    QAction* remove = menu->addAction(t().deleteEvent());
    remove->setData(QStringLiteral("delete"));
    // The entry that deletes reads in the error colour.
    colourDefaultEntry(menu, remove, _colors.error, sheet, grounds.constFirst(), grounds.constLast());
    connect(edit, &QAction::triggered, this, &EventCard::editRequested, Qt::QueuedConnection);
    connect(remove, &QAction::triggered, this, &EventCard::deleteRequested, Qt::QueuedConnection);
    menu->popup(_menu->mapToGlobal(QPoint(0, _menu->height())));
}

void EventCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void EventCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(borderColor(), 1.0));
    p.setBrush(withAlphaF(_colors.panel, 0.25));
    p.drawRoundedRect(box, 16, 16);
}
