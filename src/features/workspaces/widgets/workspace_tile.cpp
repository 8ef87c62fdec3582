#include "features/workspaces/widgets/workspace_tile.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/plain_text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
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
    setStyleSheet(QStringLiteral("#workspaceTile { border-radius: 12px; background: %1; }"
                                 "#workspaceTile:focus { border: 2px solid %2; }")
                      .arg(selected ? cssColor(selectedColor()) : QStringLiteral("transparent"),
                           cssColor(workspaceColorOf(workspace.color))));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    m_icon->setObjectName(QStringLiteral("workspaceIcon"));
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setText(workspaceIconText(workspace.icon));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(48, 48);
    m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; font-size: 22px;")
                              .arg(cssColor(workspaceColorOf(workspace.color))));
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

    const QString textCss = QStringLiteral("color: %1;").arg(cssColor(text));
    name->setStyleSheet(textCss);
    m_age->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withOpacity(text, 0.6))));
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withOpacity(text, 0.7))));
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
