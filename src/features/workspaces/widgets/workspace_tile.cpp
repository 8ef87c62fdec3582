#include "features/workspaces/widgets/workspace_tile.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/plain_text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

WorkspaceTile::WorkspaceTile(const WorkspaceModel& workspace, bool selected, const QDateTime& now,
                             const QColor& textColor, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent)
    , m_id(workspace.id)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
    , m_icon(new QLabel(this))
    , m_age(new QLabel(this))
    , m_description(new PlainTextLabel(this)) {
    setObjectName(QStringLiteral("workspaceTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(workspace.name);
    const QColor text = selected ? QColor(Qt::white) : textColor;
    m_accent = workspaceColorOf(workspace.color);
    // Painted rather than styled: a list of many tiles builds much faster without style sheets.
    setAttribute(Qt::WA_StyledBackground, false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    m_icon->setObjectName(QStringLiteral("workspaceIcon"));
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setText(workspaceIconText(workspace.icon));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(48, 48);
    QFont iconFont = m_icon->font();
    iconFont.setPointSizeF(iconFont.pointSizeF() * 1.6);
    m_icon->setFont(fittedFont(iconFont, m_icon->text(), m_icon->width() - 6));
    m_icon->setAutoFillBackground(false);
    // A word in place of an emoji is written in white on the workspace's colour, in every palette.
    QPalette iconPalette = m_icon->palette();
    iconPalette.setColor(QPalette::WindowText, Qt::white);
    m_icon->setPalette(iconPalette);
    row->addWidget(m_icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    auto* name = new PlainTextLabel(workspace.name, this);
    name->setObjectName(QStringLiteral("workspaceName"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    name->setFont(bold);
    // Long names are cut rather than widening the list.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    m_age->setText(QString::number(workspaceAgeDays(workspace.createdAt, now)) + QLatin1Char('d'));
    top->addWidget(m_age);
    column->addLayout(top);
    m_description->setText(workspace.description.value_or(QStringLiteral("Click to open")));
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_description);
    row->addLayout(column, 1);

    const auto paintText = [](QWidget* w, const QColor& color) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, color);
        w->setPalette(p);
    };
    paintText(name, text);
    paintText(m_age, withOpacity(text, 0.6));
    paintText(m_description, withOpacity(text, 0.7));
}

QString WorkspaceTile::iconText() const {
    return m_icon->text();
}

QString WorkspaceTile::ageText() const {
    return m_age->text();
}

QString WorkspaceTile::descriptionText() const {
    return m_description->text();
}

void WorkspaceTile::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(selectedColor());
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    if (hasFocus()) {
        p.setPen(QPen(m_accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(m_accent);
    p.drawRoundedRect(QRectF(m_icon->geometry()), 10, 10);
}

void WorkspaceTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void WorkspaceTile::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        m_onTap) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}
