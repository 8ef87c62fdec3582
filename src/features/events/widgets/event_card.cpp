#include "features/events/widgets/event_card.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_svg_icon.h"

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
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

// The round leading mark: an event glyph for an open event, a check mark for a done one.
class LeadingMark final : public QWidget {
public:
    LeadingMark(bool done, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_done(done)
        , m_color(color) {
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, 0.2));
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        QPen pen(m_color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (m_done) {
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
    bool m_done;
    QColor m_color;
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
    , m_event(event)
    , m_colors(colors)
    , m_today(event.date.date() == today)
    , m_title(new PlainTextLabel(event.title, this))
    , m_date(new QLabel(dateText(event.date), this))
    , m_recurrence(new QLabel(this))
    , m_badge(new QLabel(t().today(), this))
    , m_tick(new QPushButton(this))
    , m_menu(new QPushButton(QStringLiteral("⋮"), this)) {
    setAccessibleName(event.title + QStringLiteral(", ") + (event.isCompleted ? t().completed() : t().upcoming()));
    setAccessibleDescription(QStringLiteral("button"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(
        new LeadingMark(event.isCompleted, event.isCompleted ? colors.success : colors.accent, this), 0,
        Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setStrikeOut(event.isCompleted);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, event.isCompleted ? withAlpha(colors.text, 0.6) : colors.text);
    m_title->setPalette(titlePalette);
    texts->addWidget(m_title);
    QFont small = m_date->font();
    small.setPixelSize(12);
    m_date->setFont(small);
    QPalette datePalette = m_date->palette();
    datePalette.setColor(QPalette::WindowText, withAlpha(colors.text, 0.7));
    m_date->setPalette(datePalette);
    texts->addWidget(m_date);
    QFont smaller = m_recurrence->font();
    smaller.setPixelSize(11);
    m_recurrence->setFont(smaller);
    m_recurrence->setTextFormat(Qt::PlainText);
    QPalette recurrencePalette = m_recurrence->palette();
    recurrencePalette.setColor(QPalette::WindowText, withAlpha(colors.text, 0.5));
    m_recurrence->setPalette(recurrencePalette);
    m_recurrence->setText(QStringLiteral("🔁 ") + recurrenceLabel(event.recurrence));
    m_recurrence->setVisible(event.recurrence != QLatin1String("none"));
    texts->addWidget(m_recurrence);
    row->addLayout(texts, 1);

    const QColor orange(0xFF, 0x98, 0x00);
    QFont badgeFont = m_badge->font();
    badgeFont.setPixelSize(11);
    badgeFont.setBold(true);
    m_badge->setFont(badgeFont);
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
                               .arg(orange.name(), rgba(withAlpha(orange, 0.2))));
    m_badge->setVisible(m_today);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    m_tick->setFlat(true);
    m_tick->setCursor(Qt::PointingHandCursor);
    m_tick->setFixedSize(40, 40);
    m_tick->setAccessibleName(event.isCompleted ? t().upcoming() : t().completed());
    m_tick->setToolTip(event.isCompleted ? t().upcoming() : t().completed());
    m_tick->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                         "QPushButton:focus { border: 1px dashed %1; border-radius: 8px; }")
                              .arg(colors.text.name()));
    auto* tickLayout = new QHBoxLayout(m_tick);
    tickLayout->setContentsMargins(4, 4, 4, 4);
    auto* tickIcon = new ThemedSvgIcon(registry,
                                       event.isCompleted ? QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg")
                                                         : QStringLiteral("assets/icons/ui-multi/icon-circle-select.svg"),
                                       28, std::nullopt, QStringLiteral("event_check"), m_tick);
    tickIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    tickLayout->addWidget(tickIcon, 0, Qt::AlignCenter);
    connect(m_tick, &QPushButton::clicked, this, &EventCard::toggleRequested);
    row->addWidget(m_tick, 0, Qt::AlignVCenter);

    m_menu->setFlat(true);
    m_menu->setCursor(Qt::PointingHandCursor);
    m_menu->setFixedSize(32, 40);
    m_menu->setAccessibleName(t().editEvent() + QStringLiteral(" / ") + t().deleteEvent());
    QFont menuFont = m_menu->font();
    menuFont.setPixelSize(20);
    menuFont.setBold(true);
    m_menu->setFont(menuFont);
    m_menu->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }"
                                         "QPushButton:focus { border: 1px dashed %1; border-radius: 8px; }")
                              .arg(colors.text.name()));
    connect(m_menu, &QPushButton::clicked, this, &EventCard::openMenu);
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    KeyActivation::install(this, [this] { Q_EMIT tapped(); }, [this] { openMenu(); });
}

QColor EventCard::borderColor() const {
    return m_event.isCompleted ? withAlpha(m_colors.success, 0.3) : withAlpha(Qt::white, 0.1);
}

void EventCard::openMenu() {
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 4px; color: %3; }"
                                      "QMenu::item { padding: 6px 18px 6px 8px; border-radius: 6px; }"
                                      "QMenu::item:selected { background: %4; }")
                           .arg(m_colors.panel.name(), rgba(withAlpha(Qt::white, 0.15)), m_colors.text.name(),
                                rgba(withAlpha(Qt::white, 0.12))));
    QAction* edit = menu.addAction(t().editEvent());
    edit->setData(QStringLiteral("edit"));
    // A menu entry cannot take its own text colour, so delete carries a mark in the error colour.
    QPixmap mark(12, 12);
    mark.fill(Qt::transparent);
    {
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colors.error);
        p.drawEllipse(QRectF(1, 1, 10, 10));
    }
    QAction* remove = menu.addAction(QIcon(mark), t().deleteEvent());
    remove->setData(QStringLiteral("delete"));
    const QAction* chosen = menu.exec(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
    if (chosen == edit)
        Q_EMIT editRequested();
    else if (chosen == remove)
        Q_EMIT deleteRequested();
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
    p.setPen(QPen(hasFocus() ? m_colors.text : borderColor(), hasFocus() ? 1.5 : 1.0,
                  hasFocus() ? Qt::DashLine : Qt::SolidLine));
    p.setBrush(withAlpha(m_colors.panel, 0.25));
    p.drawRoundedRect(box, 16, 16);
}
