#pragma once

#include "features/timer/models/timer_models.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListView;
class Registry;

// Today's runs as rows of three cells: start, duration and upload time.
class HistoryModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { EntryIdRole = Qt::UserRole + 1, SelectedRole, FirstRole };
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<HistoryEntry>& entries);
    const QList<HistoryEntry>& entries() const { return _entries; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The three cell texts of a row.
    static QStringList cellTexts(const HistoryEntry& entry);

private:
    QList<HistoryEntry> _entries;
};

// One row of the history (`HistoryCard`): tinted when selected, and lightly when first.
class HistoryCard final : public QStyledItemDelegate {
    Q_OBJECT

public:
    HistoryCard(QColor tint, QColor text, QObject* parent = nullptr);
    void setColors(const QColor& tint, const QColor& text);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The background of a row: selected 50 %, first 30 %, else none.
    static QColor rowColor(const QColor& tint, bool selected, bool first);

private:
    QColor _tint;
    QColor _text;
};

// The drawer's content (`HistoryList`): headings, the runs (a list view, so thousands of rows
// stay quick) and their total.
class HistoryList final : public QWidget {
    Q_OBJECT

public:
    HistoryList(Registry& registry, QWidget* parent = nullptr);
    void setEntries(const QList<HistoryEntry>& entries);
    QListView* view() const { return _view; }
    HistoryModel* model() const { return _model; }
    QLabel* emptyLabel() const { return _empty; }
    QLabel* totalLabel() const { return _total; }

Q_SIGNALS:
    void entryTapped(const QString& id);
    void entryOpened(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors();

    Registry& _registry;
    HistoryModel* _model;
    HistoryCard* _delegate;
    QListView* _view;
    QLabel* _empty;
    QLabel* _total;
    QWidget* _totalBar;
};
