#include "features/dashboard/widgets/recent_cards.h"

#include "core/utils/clock.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"

#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QString noteAgeText(const QDateTime& createdAt, const QDateTime& now) {
    const qint64 days = createdAt.secsTo(now) / 86400;
    return t().daysAgoShort(days);
}

DashboardListCard::DashboardListCard(QWidget* parent)
    : DashboardCard(parent)
    , m_title(new QLabel(this))
    , m_link(new QPushButton(this))
    , m_empty(new QLabel(this))
    , m_rowsLayout(new QVBoxLayout) {
    auto* header = new QHBoxLayout;
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_title->setFont(bold);
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                                         "padding: 2px 4px; font-weight: 600; }")
                              .arg(QColor::fromRgba(kLinkColor).name()));
    connect(m_link, &QPushButton::clicked, this, [this] {
        if (m_onLink)
            m_onLink();
    });
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_link);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(40);
    m_rowsLayout->setSpacing(10);
    body()->addLayout(header);
    body()->addWidget(m_empty);
    body()->addLayout(m_rowsLayout);
}

void DashboardListCard::setHeader(const QString& title, const QString& link, const QString& empty) {
    m_title->setText(title);
    m_link->setText(link);
    m_empty->setText(empty);
}

void DashboardListCard::setRows(const QList<QWidget*>& rows, const QColor& tint, const QColor& text) {
    setTint(tint);
    setTextColor(m_title, text);
    setTextColor(m_empty, text);
    qDeleteAll(m_rows);
    m_rows = rows;
    for (QWidget* row : rows)
        m_rowsLayout->addWidget(row);
    m_empty->setVisible(rows.isEmpty());
}

NoteRow::NoteRow(const QString& title, const QString& subtitle, const QColor& dot, const QColor& text, QWidget* parent)
    : QWidget(parent)
    , m_title(new ElidedLabel(title, 2, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* marker = new QLabel(this);
    marker->setFixedSize(10, 10);
    marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(dot.name()));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* sub = new QLabel(subtitle, this);
    setTextColor(m_title, text);
    QColor dim = text;
    dim.setAlphaF(0.65);
    setTextColor(sub, dim);
    QFont small = sub->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    sub->setFont(small);
    column->addWidget(m_title);
    column->addWidget(sub);
    row->addWidget(marker, 0, Qt::AlignTop | Qt::AlignHCenter);
    row->addLayout(column, 1);
}

QString NoteRow::shownTitle() const {
    return m_title->text();
}

RecentNotesCard::RecentNotesCard(QWidget* parent)
    : DashboardListCard(parent) {
    setObjectName(QStringLiteral("RecentNotesCard"));
    setHeader(t().recentNotes(), t().allNotes(), t().noNotesYet());
    setRows({}, tint(), Qt::black);
}

void RecentNotesCard::setNotes(const QList<NoteModel>& notes, const QColor& tintColor, const QColor& text) {
    m_notes = notes;
    m_tint = tintColor;
    m_text = text;
    setHeader(t().recentNotes(), t().allNotes(), t().noNotesYet());
    const QDateTime now = Clock::current().now();
    QList<QWidget*> rows;
    for (const NoteModel& note : notes)
        rows << new NoteRow(note.title, noteAgeText(note.createdAt, now), QColor::fromRgba(kAccent), text, this);
    setRows(rows, tintColor, text);
}

void RecentNotesCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_text.isValid())
        setNotes(m_notes, m_tint, m_text);
    DashboardListCard::changeEvent(event);
}

GoalRow::GoalRow(const QString& title, bool completed, const QColor& text, QWidget* parent)
    : QWidget(parent)
    , m_title(new ElidedLabel(title, 1, this))
    , m_state(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    auto* top = new QHBoxLayout;
    // A goal is done or not: it has no partial progress to draw as a bar or a percentage.
    m_state->setText(completed ? QString::fromUtf8("✓") : t().noProgressYet());
    setTextColor(m_title, text);
    QColor dim = text;
    dim.setAlphaF(0.7f);
    setTextColor(m_state, dim);
    top->addWidget(m_title, 1);
    top->addWidget(m_state);
    column->addLayout(top);
}

QString GoalRow::stateText() const {
    return m_state->text();
}

RecentGoalsCard::RecentGoalsCard(QWidget* parent)
    : DashboardListCard(parent) {
    setObjectName(QStringLiteral("RecentGoalsCard"));
    setHeader(t().openGoals(), t().allGoals(), t().noOpenGoals());
    setRows({}, tint(), Qt::black);
}

void RecentGoalsCard::setGoals(const QList<WorkspaceGoal>& goals, const QColor& tintColor, const QColor& text) {
    m_goals = goals;
    m_tint = tintColor;
    m_text = text;
    setHeader(t().openGoals(), t().allGoals(), t().noOpenGoals());
    QList<QWidget*> rows;
    for (const WorkspaceGoal& goal : goals)
        rows << new GoalRow(goal.description, goal.completed, text, this);
    setRows(rows, tintColor, text);
}

void RecentGoalsCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_text.isValid())
        setGoals(m_goals, m_tint, m_text);
    DashboardListCard::changeEvent(event);
}

QColor SummaryTile::importanceColor(const QString& importance) {
    if (importance == QStringLiteral("Spotlight"))
        return QColor(0xFFC107);
    if (importance == QStringLiteral("Side Quest"))
        return QColor(0x2196F3);
    return QColor(0x9E9E9E);
}

SummaryTile::SummaryTile(const QString& title, const QString& importance, const QColor& text, QWidget* parent)
    : QWidget(parent)
    , m_color(importanceColor(importance))
    , m_chip(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(10);
    auto* label = new ElidedLabel(title, 1, this);
    setTextColor(label, text);
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setText(importance);
    QColor fill = m_color;
    fill.setAlphaF(0.18);
    m_chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 9px; "
                                         "padding: 1px 8px;")
                              .arg(m_color.name(), fill.name(QColor::HexArgb)));
    row->addWidget(label, 1);
    row->addWidget(m_chip);
}

void SummaryTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? width() - 4 : 0;
    p.drawRoundedRect(QRectF(x, height() / 2.0 - 10, 4, 20), 2, 2);
}

SummarySection::SummarySection(QWidget* parent)
    : DashboardListCard(parent) {
    setObjectName(QStringLiteral("SummarySection"));
    setHeader(t().recentSummaries(), t().allSummaries(), t().noSummariesYet());
    setRows({}, tint(), Qt::black);
}

void SummarySection::setSummaries(const QList<DashboardSummary>& summaries, const QColor& tintColor,
                                  const QColor& text) {
    m_summaries = summaries;
    m_tint = tintColor;
    m_text = text;
    setHeader(t().recentSummaries(), t().allSummaries(), t().noSummariesYet());
    QList<QWidget*> rows;
    for (const DashboardSummary& s : summaries)
        rows << new SummaryTile(s.title, s.importance, text, this);
    setRows(rows, tintColor, text);
}

void SummarySection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_text.isValid())
        setSummaries(m_summaries, m_tint, m_text);
    DashboardListCard::changeEvent(event);
}
