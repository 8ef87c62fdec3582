#pragma once

#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/widgets/dashboard_card.h"
#include "i18n/translations.h"

#include <QList>
#include <QStringList>
#include <functional>

class ElidedLabel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Header (title and link) and rows of the dashboard's list cards; empty text when no rows. Once
// it has shown its items, a card makes its header and rows again when the language changes.
class DashboardListCard : public DashboardCard {
    Q_OBJECT

public:
    using Text = QString (Translations::*)() const;
    struct Texts {
        Text title;
        Text link;
        Text empty;
    };

    // The link switches the workspace screen to the tab that lists every item.
    void setOnLink(std::function<void()> onLink) { _onLink = std::move(onLink); }
    QLabel* titleLabel() const { return _title; }
    QPushButton* link() const { return _link; }
    QLabel* emptyLabel() const { return _empty; }
    QList<QWidget*> rows() const { return _rows; }

    static constexpr QRgb kLinkColor = 0xFF7B6EE8;
    static constexpr QRgb kAccent = 0xFF5B4EE8;

protected:
    // Starts empty, in black on the card's tint.
    DashboardListCard(const QString& objectName, Texts texts, QWidget* parent);

    // Shows the card's items (see makeRows()) in these colours. Rows that would show the same
    // texts (see shownTexts()) in the same colours are kept as they are.
    void showItems(const QColor& tint, const QColor& text);
    // A row for each of the card's items, in the text colour.
    virtual QList<QWidget*> makeRows(const QColor& text) = 0;
    // What the rows say, row after row.
    virtual QStringList shownTexts() const = 0;
    void changeEvent(QEvent* event) override;

private:
    void setRows(const QList<QWidget*>& rows, const QColor& tint, const QColor& text);

    Texts _texts;
    QColor _text;
    QStringList _shown;
    QLabel* _title;
    QPushButton* _link;
    QLabel* _empty;
    QVBoxLayout* _rowsLayout;
    QList<QWidget*> _rows;
    std::function<void()> _onLink;
};

// A note: a dot, the title (two lines at most) above the dimmed age text.
class NoteRow final : public QWidget {
    Q_OBJECT

public:
    // The texts read on `ground`, the card's.
    NoteRow(const QString& title, const QString& subtitle, const QColor& dot, const QColor& ground,
            const QColor& text, QWidget* parent = nullptr);
    QString shownTitle() const;

private:
    ElidedLabel* _title;
};

class RecentNotesCard final : public DashboardListCard {
    Q_OBJECT

public:
    explicit RecentNotesCard(QWidget* parent = nullptr);
    void setNotes(const QList<NoteModel>& notes, const QColor& tint, const QColor& text);

private:
    QList<QWidget*> makeRows(const QColor& text) override;
    QStringList shownTexts() const override;

    QList<NoteModel> _notes;
};

// An open goal: the description with its progress, and a bar as many pixels wide as the percent.
class GoalRow final : public QWidget {
    Q_OBJECT

public:
    GoalRow(const QString& title, bool completed, const QColor& ground, const QColor& text,
            QWidget* parent = nullptr);
    // "Not done yet" for an open goal, a check mark for a completed one.
    QString stateText() const;

private:
    ElidedLabel* _title;
    QLabel* _state;
};

class RecentGoalsCard final : public DashboardListCard {
    Q_OBJECT

public:
    explicit RecentGoalsCard(QWidget* parent = nullptr);
    void setGoals(const QList<WorkspaceGoal>& goals, const QColor& tint, const QColor& text);

private:
    QList<QWidget*> makeRows(const QColor& text) override;
    QStringList shownTexts() const override;

    QList<WorkspaceGoal> _goals;
};

// A summary: a short bar in its importance colour, the title and a chip with the importance.
class SummaryTile final : public QWidget {
    Q_OBJECT

public:
    SummaryTile(const QString& title, const QString& importance, const QColor& ground, const QColor& text,
                QWidget* parent = nullptr);
    static QColor importanceColor(const QString& importance);
    QLabel* chip() const { return _chip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QLabel* _chip;
};

class SummarySection final : public DashboardListCard {
    Q_OBJECT

public:
    explicit SummarySection(QWidget* parent = nullptr);
    void setSummaries(const QList<DashboardSummary>& summaries, const QColor& tint, const QColor& text);

private:
    QList<QWidget*> makeRows(const QColor& text) override;
    QStringList shownTexts() const override;

    QList<DashboardSummary> _summaries;
};

// "1d ago": whole days between the creation time and now, truncated towards zero.
QString noteAgeText(const QDateTime& createdAt, const QDateTime& now);
