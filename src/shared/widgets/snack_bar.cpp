#include "shared/widgets/snack_bar.h"

#include "core/utils/material_scheme.h"
#include "shared/widgets/plain_text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace {
const char* const kObjectName = "tolvaneSnackBar";
}

SnackBar::SnackBar(QWidget* window)
    : QWidget(window)
    , m_label(new PlainTextLabel(this))
    , m_timer(new QTimer(this)) {
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_StyledBackground, false);
    m_label->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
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
    const bool darkBackground = contrastRatio(color, Qt::white) >= contrastRatio(color, Qt::black);
    m_label->setStyleSheet(QStringLiteral("color: %1;")
                               .arg(darkBackground ? QStringLiteral("#ffffff") : QStringLiteral("#1a1a1a")));
    place();
    QWidget::show();
    raise();
    update();
    m_timer->start(qMax(1, durationMs));
}

void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int width = qMin(560, window->width() - 32);
    m_label->setFixedWidth(qMax(40, width - 32));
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
