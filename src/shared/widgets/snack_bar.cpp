#include "shared/widgets/snack_bar.h"

#include "core/utils/material_scheme.h"
#include "shared/widgets/plain_text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
const char* const kObjectName = "tolvaneSnackBar";
}

SnackBar::SnackBar(QWidget* window)
    : QWidget(window)
    , m_label(new PlainTextLabel(this))
    , m_action(new QPushButton(this))
    , m_timer(new QTimer(this)) {
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_StyledBackground, false);
    m_label->setWordWrap(true);
    m_action->setObjectName(QStringLiteral("snackAction"));
    m_action->setFlat(true);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &SnackBar::runAction);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    layout->addWidget(m_action);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

SnackBar* SnackBar::current(QWidget* anyWidget) {
    if (!anyWidget)
        return nullptr;
    auto* bar =
        anyWidget->window()->findChild<SnackBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible() ? bar : nullptr;
}

SnackBar* SnackBar::show(QWidget* anyWidget, const QString& text, const QColor& color, int durationMs) {
    if (!anyWidget)
        return nullptr;
    QWidget* window = anyWidget->window();
    auto* bar = window->findChild<SnackBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new SnackBar(window);
    bar->present(text, color, durationMs);
    return bar;
}

SnackBar* SnackBar::showWithAction(QWidget* anyWidget, const QString& text, const QString& actionText,
                                   std::function<void()> action, const QColor& color, int durationMs) {
    SnackBar* bar = show(anyWidget, text, color, durationMs);
    if (!bar)
        return nullptr;
    bar->m_onAction = std::move(action);
    bar->m_action->setText(actionText);
    bar->m_action->setAccessibleName(actionText);
    bar->m_action->show();
    bar->place();
    return bar;
}

QPushButton* SnackBar::actionButton() const {
    return isVisible() && m_action->isVisible() ? m_action : nullptr;
}

void SnackBar::runAction() {
    std::function<void()> action = std::exchange(m_onAction, nullptr);
    m_timer->stop();
    hide();
    if (action)
        action();
}

void SnackBar::hideCurrent(QWidget* anyWidget) {
    if (SnackBar* bar = current(anyWidget)) {
        bar->m_timer->stop();
        bar->hide();
    }
}

QString SnackBar::text() const {
    return m_label->text();
}

void SnackBar::present(const QString& text, const QColor& color, int durationMs) {
    m_color = color;
    m_label->setText(text);
    m_onAction = nullptr;
    m_action->hide();
    const bool darkBackground = contrastRatio(color, Qt::white) >= contrastRatio(color, Qt::black);
    const QString ink = darkBackground ? QStringLiteral("#ffffff") : QStringLiteral("#1a1a1a");
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    m_action->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none; background: "
                       "transparent; padding: 4px 8px; text-decoration: underline; }"
                       "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }")
            .arg(ink));
    place();
    QWidget::show();
    raise();
    update();
    m_timer->start(qMax(1, durationMs));
}

void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int width = qMin(560, window->width() - 32);
    const int actionWidth = m_action->isVisibleTo(this) ? m_action->sizeHint().width() + 8 : 0;
    m_label->setFixedWidth(qMax(40, width - 32 - actionWidth));
    adjustSize();
    resize(width, sizeHint().height());
    move((window->width() - this->width()) / 2, window->height() - height() - 24);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 8, 8);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 8, 8);
}

void SnackBar::mousePressEvent(QMouseEvent*) {
    m_timer->stop();
    hide();
}
