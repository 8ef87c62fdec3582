/*
 * Builds the dashboard's list cards for notes, goals and summaries on one shared base. A setter
 * stores its list and calls showItems, which compares the texts from shownTexts with the last ones
 * and, when something changed, has makeRows create widgets that setRows swaps in. The list must be
 * stored first, because both overrides read it. Rows take the card's ground when they are created
 * and do not follow later tints themselves, so a new tint or text colour means new rows. A
 * language change forces the same path.
 */
#include "features/dashboard/widgets/recent_cards.h"

#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

QString noteAgeText(const QDateTime& createdAt, const QDateTime& now) {
    // Whole 24-hour spans, not calendar days: 47 hours are 169200 s, which gives 1. Integer
    // division drops the rest, so a date less than a day in the future gives 0.
    const qint64 days = createdAt.secsTo(now) / 86400;
    return t().daysAgoShort(days);
}

DashboardListCard::DashboardListCard(const QString& objectName, Texts texts, QWidget* parent)
    : DashboardCard(parent)
    , _texts(texts)
    , _title(new QLabel(this))
    , _link(new QPushButton(this))
    , _empty(new QLabel(this))
    , _rowsLayout(new QVBoxLayout) {
    auto* header = new QHBoxLayout;
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _title->setFont(bold);
    _link->setFlat(true);
    _link->setCursor(Qt::PointingHandCursor);
    connect(_link, &QPushButton::clicked, this, [this] {
        if (_onLink)
            _onLink();
    });
    header->addWidget(_title);
    header->addStretch(1);
    header->addWidget(_link);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(40);
    _rowsLayout->setSpacing(10);
    body()->addLayout(header);
    body()->addWidget(_empty);
    body()->addLayout(_rowsLayout);
    setObjectName(objectName);
    // showItems cannot be used here: it needs the derived class's shownTexts and makeRows, and
    // that part is not constructed yet. _text stays invalid, so the first showItems does not
    // return early.
    setRows({}, tint(), Qt::black);
}

void DashboardListCard::showItems(const QColor& tint, const QColor& text) {
    // Rebuilding destroys widgets and lays out new ones, so an unchanged refresh stops here.
    // Whatever can alter a row between refreshes has to appear in shownTexts, or the card keeps
    // the old row.
    QStringList shown = shownTexts();
    if (_text.isValid() && text == _text && tint == this->tint() && shown == _shown)
        return;
    _text = text;
    _shown = std::move(shown);
    // The rows are made on the card's new ground.
    setTint(tint);
    setRows(makeRows(text), tint, text);
}

void DashboardListCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && _text.isValid()) {
        // Clearing _text defeats the early return in showItems. A goal's state text is translated
        // but not part of shownTexts, so the comparison alone would miss the new language. The
        // colour is copied first because the rebuild needs it.
        const QColor text = _text;
        _text = QColor();
        showItems(tint(), text);
    }
    DashboardCard::changeEvent(event);
}

void DashboardListCard::setRows(const QList<QWidget*>& rows, const QColor& tint, const QColor& text) {
    // The texts are pointers to Translations members, called on t() each time, so they follow the
    // current language.
    _title->setText((t().*_texts.title)());
    _link->setText((t().*_texts.link)());
    _empty->setText((t().*_texts.empty)());
    setTint(tint);
    setTextColor(_title, ground(), text);
    setTextColor(_empty, ground(), text);
    // The link's own violet where it reads on the card, moved only as far as it must elsewhere.
    _link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                                        "padding: 2px 4px; font-weight: 600; }")
                             .arg(readableOn(ground(), QColor::fromRgba(kLinkColor)).name()));
    // The card owns its rows, and deleting a widget also takes it out of the layout. The new rows
    // already exist at this point, so none of them may be one of the old.
    qDeleteAll(_rows);
    _rows = rows;
    for (QWidget* row : rows)
        _rowsLayout->addWidget(row);
    _empty->setVisible(rows.isEmpty());
}

NoteRow::NoteRow(const QString& title, const QString& subtitle, const QColor& dot, const QColor& ground,
                 const QColor& text, QWidget* parent)
    : QWidget(parent)
    , _title(new ElidedLabel(title, 2, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* marker = new QLabel(this);
    marker->setFixedSize(10, 10);
    marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(dot.name()));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* sub = new QLabel(subtitle, this);
    setTextColor(_title, ground, text);
    setTextColor(sub, ground, withOpacity(text, 0.65), smallTextRatio);
    QFont small = sub->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    sub->setFont(small);
    column->addWidget(_title);
    column->addWidget(sub);
    row->addWidget(marker, 0, Qt::AlignTop | Qt::AlignHCenter);
    row->addLayout(column, 1);
}

QString NoteRow::shownTitle() const {
    return _title->text();
}

RecentNotesCard::RecentNotesCard(QWidget* parent)
    : DashboardListCard(QStringLiteral("RecentNotesCard"),
                        {&Translations::recentNotes, &Translations::allNotes, &Translations::noNotesYet},
                        parent) {
}

void RecentNotesCard::setNotes(const QList<NoteModel>& notes, const QColor& tint, const QColor& text) {
    _notes = notes;
    showItems(tint, text);
}

QStringList RecentNotesCard::shownTexts() const {
    // One reading of the clock gives the notes a common reference. The age is part of the
    // comparison, so a note that passes another full day rebuilds the rows even when the list is
    // the same.
    const QDateTime now = Clock::current().now();
    QStringList shown;
    for (const NoteModel& note : _notes)
        shown << note.title << noteAgeText(note.createdAt, now);
    return shown;
}

QList<QWidget*> RecentNotesCard::makeRows(const QColor& text) {
    const QDateTime now = Clock::current().now();
    QList<QWidget*> rows;
    for (const NoteModel& note : _notes)
        rows << new NoteRow(note.title, noteAgeText(note.createdAt, now), QColor::fromRgba(kAccent), ground(),
                            text, this);
    return rows;
}

GoalRow::GoalRow(const QString& title, bool completed, const QColor& ground, const QColor& text,
                 QWidget* parent)
    : QWidget(parent)
    , _title(new ElidedLabel(title, 1, this))
    , _state(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    auto* top = new QHBoxLayout;
    // A goal is done or not: it has no partial progress to draw as a bar or a percentage.
    _state->setText(completed ? QString::fromUtf8("✓") : t().noProgressYet());
    setTextColor(_title, ground, text);
    setTextColor(_state, ground, withOpacity(text, 0.7), smallTextRatio);
    top->addWidget(_title, 1);
    top->addWidget(_state);
    column->addLayout(top);
}

QString GoalRow::stateText() const {
    return _state->text();
}

RecentGoalsCard::RecentGoalsCard(QWidget* parent)
    : DashboardListCard(QStringLiteral("RecentGoalsCard"),
                        {&Translations::openGoals, &Translations::allGoals, &Translations::noOpenGoals},
                        parent) {
}

void RecentGoalsCard::setGoals(const QList<WorkspaceGoal>& goals, const QColor& tint, const QColor& text) {
    _goals = goals;
    showItems(tint, text);
}

QStringList RecentGoalsCard::shownTexts() const {
    // The flag goes in as 0 or 1, so ticking a goal off changes the list though its description
    // stays the same.
    QStringList shown;
    for (const WorkspaceGoal& goal : _goals)
        shown << goal.description << QString::number(int(goal.completed));
    return shown;
}

QList<QWidget*> RecentGoalsCard::makeRows(const QColor& text) {
    QList<QWidget*> rows;
    for (const WorkspaceGoal& goal : _goals)
        rows << new GoalRow(goal.description, goal.completed, ground(), text, this);
    return rows;
}

QColor SummaryTile::importanceColor(const QString& importance) {
    // The match is exact and case-sensitive; any other text, including an empty one, gets the
    // grey.
    if (importance == QStringLiteral("Spotlight"))
        return QColor(0xFFC107);
    if (importance == QStringLiteral("Side Quest"))
        return QColor(0x2196F3);
    return QColor(0x9E9E9E);
}

SummaryTile::SummaryTile(const QString& title, const QString& importance, const QColor& ground,
                         const QColor& text, QWidget* parent)
    : QWidget(parent)
    , _color(importanceColor(importance))
    , _chip(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    // The 12 px side margins leave room for the 4 px bar that paintEvent draws at the edge.
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(10);
    auto* label = new ElidedLabel(title, 1, this);
    setTextColor(label, ground, text);
    _chip->setTextFormat(Qt::PlainText);
    _chip->setText(importance);
    // The fill is translucent, so the ink is checked against its blend with the card, not against
    // the fill itself.
    const QColor fill = withOpacity(_color, 0.18);
    // The chip's text and frame in its importance colour, as far as that reads on the chip.
    const QColor ink = readableOn(blendColors(fill, ground, fill.alphaF()), _color, smallTextRatio);
    // HexArgb keeps the fill's alpha, which a plain name() would drop.
    _chip->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 9px; "
                       "padding: 1px 8px;")
            .arg(ink.name(), fill.name(QColor::HexArgb)));
    row->addWidget(label, 1);
    row->addWidget(_chip);
}

void SummaryTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The bar sits on the leading edge: x is 0 left to right, and 196 in a 200 px wide tile right
    // to left. At height 40 it spans y 10 to 30.
    const double x = rtl ? width() - 4 : 0;
    p.drawRoundedRect(QRectF(x, height() / 2.0 - 10, 4, 20), 2, 2);
}

SummarySection::SummarySection(QWidget* parent)
    : DashboardListCard(
          QStringLiteral("SummarySection"),
          {&Translations::recentSummaries, &Translations::allSummaries, &Translations::noSummariesYet},
          parent) {
}

void SummarySection::setSummaries(const QList<DashboardSummary>& summaries, const QColor& tint,
                                  const QColor& text) {
    _summaries = summaries;
    showItems(tint, text);
}

QStringList SummarySection::shownTexts() const {
    // Title and importance are what a tile is made from besides the colours, so comparing these
    // pairs is enough to spot a change.
    QStringList shown;
    for (const DashboardSummary& s : _summaries)
        shown << s.title << s.importance;
    return shown;
}

QList<QWidget*> SummarySection::makeRows(const QColor& text) {
    QList<QWidget*> rows;
    for (const DashboardSummary& s : _summaries)
        rows << new SummaryTile(s.title, s.importance, ground(), text, this);
    return rows;
}
