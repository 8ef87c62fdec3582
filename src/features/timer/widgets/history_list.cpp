/*
 * Shows a list of runs with three columns and a summed duration. HistoryList::setEntries() is the
 * way in: it passes the runs to HistoryModel, which turns the difference into row changes, and
 * HistoryCard paints each row from the model's entries. Clicks and keys go out as entryTapped and
 * entryOpened with the run's id and change nothing here. Which rows look chosen depends on
 * isSelected in the entries, so a tap shows only once the owner passes updated entries back in.
 */
#include "features/timer/widgets/history_list.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/duration_text.h"
#include "core/utils/keyed_diff.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSet>

void HistoryModel::setEntries(const QList<HistoryEntry>& entries) {
    // Runs keep their rows (and the view its current row and scroll) when the runs before them
    // come and go; only a new order lays every row out again.
    if (!KeyedDiff::sameOrder(_entries, entries)) {
        beginResetModel();
        _entries = entries;
        endResetModel();
        return;
    }
    // Example: from A, B, C to B, D, C the first pass removes A, leaving B, C. The second finds B
    // in place, inserts D at row 1 before C, then finds C at row 2.
    QSet<QString> listed;
    for (const HistoryEntry& entry : entries)
        listed.insert(entry.id);
    // From the last up, so that the rows above keep their places.
    for (qsizetype i = _entries.size() - 1; i >= 0; --i) {
        if (listed.contains(_entries.at(i).id))
            continue;
        // Each begin and end call must enclose exactly one change of _entries, with the row number
        // valid at that moment; the view shifts its current row and scroll position by these
        // numbers.
        beginRemoveRows(QModelIndex(), int(i), int(i));
        _entries.removeAt(i);
        endRemoveRows();
    }
    // What stayed is in the new order: each new run goes in at its place, each changed one
    // (its selection, its times) is repainted.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const HistoryEntry& entry = entries.at(i);
        // Before each step, rows 0 to i - 1 already equal the new list. When i has reached the end
        // of _entries the test fails and the insert below appends.
        if (i < _entries.size() && _entries.at(i).id == entry.id) {
            if (!(_entries.at(i) == entry)) {
                _entries[i] = entry;
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows(QModelIndex(), int(i), int(i));
        _entries.insert(i, entry);
        endInsertRows();
    }
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_entries.size());
}

// The order start, duration, upload must match the headings built in HistoryList. paint() draws
// exactly three cells, so a fourth text would need changes there too.
QStringList HistoryModel::cellTexts(const HistoryEntry& entry) {
    return {TimerRules::timeOfDay(entry.startTime), formatDuration(entry.totalSeconds),
            entry.uploadTime ? TimerRules::timeOfDay(*entry.uploadTime) : QStringLiteral("—")};
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _entries.size())
        return {};
    const HistoryEntry& entry = _entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // HistoryCard draws the cells itself; this joined text serves what Qt reads from the model
        // apart from painting, such as keyboard search.
        return cellTexts(entry).join(QStringLiteral("  "));
    case EntryIdRole:
        return entry.id;
    case SelectedRole:
        return entry.isSelected;
    case FirstRole:
        return index.row() == 0;
    default:
        return {};
    }
}

HistoryCard::HistoryCard(QColor tint, QColor text, QObject* parent)
    : QStyledItemDelegate(parent)
    , _tint(std::move(tint))
    , _text(std::move(text)) {
}

void HistoryCard::setColors(const QColor& tint, const QColor& text) {
    _tint = tint;
    _text = text;
}

// Selection is tested first, so a selected top row gets the 0.5 tint and not the 0.3 of an
// unselected one.
QColor HistoryCard::rowColor(const QColor& tint, bool selected, bool first) {
    if (selected)
        return withOpacity(tint, 0.5);
    if (first)
        return withOpacity(tint, 0.3);
    return Qt::transparent;
}

void HistoryCard::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    // The entry is read straight from HistoryModel. With a proxy model between it and the view the
    // cast would give null and the row would stay blank.
    const auto* model = qobject_cast<const HistoryModel*>(index.model());
    if (!model)
        return;
    const HistoryEntry& entry = model->entries().at(index.row());
    // Paired with restore() at the end, so that the bold font and pens of one row do not carry
    // over to the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(6, 2, -6, -2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(rowColor(_tint, entry.isSelected, index.row() == 0));
    painter->drawRoundedRect(r, 8, 8);
    if (entry.isSelected) {
        // Chosen rows differ by more than their tint: an outline and bold figures.
        painter->setPen(QPen(_text, 2));
        painter->setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its line, so the inset of 1 keeps the outline
        // within the filled shape.
        painter->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(_text, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, 8, 8);
    }
    // The figures read on the row's tint as it shows over the list.
    const QColor row = rowColor(_tint, entry.isSelected, index.row() == 0);
    painter->setPen(
        readableOn(blendColors(row, option.palette.color(QPalette::Window), row.alphaF()), _text));
    const QStringList cells = HistoryModel::cellTexts(entry);
    // Example: a row 312 wide leaves 300 after the side margins, so each cell is 100 wide. In a
    // right-to-left layout the start time (i = 0) takes column 2, at 200 from the left edge.
    const int w = r.width() / 3;
    // The cells sit under their headings, which a right-to-left layout mirrors.
    const bool rtl = option.direction == Qt::RightToLeft;
    for (int i = 0; i < 3; ++i) {
        const int column = rtl ? 2 - i : i;
        painter->drawText(QRect(r.left() + column * w, r.top(), w, r.height()), Qt::AlignCenter, cells.at(i));
    }
    painter->restore();
}

QSize HistoryCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), 40);
}

HistoryList::HistoryList(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _model(new HistoryModel(this))
    , _delegate(new HistoryCard(Qt::gray, Qt::black, this))
    , _view(new QListView(this))
    , _empty(new QLabel(QStringLiteral("No timer sessions today"), this))
    , _total(new QLabel(this))
    , _totalBar(new QWidget(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    auto* header = new QHBoxLayout;
    // Same order as HistoryModel::cellTexts(), since nothing but position links a heading to its
    // figures.
    const QList<std::tuple<QString, QString, QString>> heads{
        {QStringLiteral("assets/icons/ui-multi/icon-time-start.svg"), QStringLiteral("timer_history_start"),
         t().timerStart()},
        {QStringLiteral("assets/icons/ui-multi/icon-timer.svg"), QStringLiteral("timer_history_duration"),
         t().timerDuration()},
        {QStringLiteral("assets/icons/ui-multi/icon-time-upload.svg"), QStringLiteral("timer_history_upload"),
         t().timerUpload()}};
    for (const auto& [asset, style, label] : heads) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(new ThemedSvgIcon(registry, asset, 24, std::nullopt, style, this), 0,
                        Qt::AlignHCenter);
        auto* text = new QLabel(label, this);
        text->setAlignment(Qt::AlignCenter);
        cell->addWidget(text);
        header->addLayout(cell, 1);
    }
    column->addLayout(header);
    _view->setModel(_model);
    _view->setItemDelegate(_delegate);
    // Lets the view measure one row and reuse the result, which holds because sizeHint() returns a
    // height of 40 for each row. Rows of differing height would have to drop this.
    _view->setUniformItemSizes(true);
    _view->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own, as the chosen state comes with the entries. It still
    // has a current row, which the key handling relies on.
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(_view, 1);
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty, 1);
    auto* bar = new QHBoxLayout(_totalBar);
    _total->setAlignment(Qt::AlignCenter);
    QFont bold = _total->font();
    bold.setBold(true);
    _total->setFont(bold);
    bar->addWidget(_total);
    column->addWidget(_totalBar);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        Q_EMIT entryTapped(index.data(HistoryModel::EntryIdRole).toString());
    });
    // The first click of a double click has already emitted entryTapped, so a listener gets that
    // signal before entryOpened.
    connect(_view, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        Q_EMIT entryOpened(index.data(HistoryModel::EntryIdRole).toString());
    });
    _view->installEventFilter(this);
    // Replaces the grey and black the delegate was built with. The empty list then brings up the
    // placeholder text and hides the view and the total until runs are set.
    applyColors();
    setEntries({});
}

// Gives the keyboard the same two actions as the mouse: Space taps the current row, Return or the
// keypad's Enter opens it. Returning true keeps the view from handling the key as well; without a
// current row the key passes on.
bool HistoryList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = _view->currentIndex();
        if (current.isValid() && key == Qt::Key_Space) {
            Q_EMIT entryTapped(current.data(HistoryModel::EntryIdRole).toString());
            return true;
        }
        if (current.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Q_EMIT entryOpened(current.data(HistoryModel::EntryIdRole).toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The Window colour becomes the list's own background, which is filled automatically and shows
// through the transparent view.
void HistoryList::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window,
                 palette.color(QStringLiteral("color-primary-600"), QColor(0x8E, 0xA7, 0xE9)));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    _delegate->setColors(palette.color(QStringLiteral("color-primary-500"), QColor(0xB4, 0xC6, 0xF2)), text);
}

// The view and the placeholder share one place in the layout, so exactly one of them may be
// visible.
void HistoryList::setEntries(const QList<HistoryEntry>& entries) {
    _model->setEntries(entries);
    const bool empty = entries.isEmpty();
    _view->setVisible(!empty);
    _empty->setVisible(empty);
    _totalBar->setVisible(!empty);
    qint64 total = 0;
    // Sums all runs, chosen or not: runs of 1500 and 2100 seconds give a total of 3600.
    for (const HistoryEntry& entry : entries)
        total += entry.totalSeconds;
    _total->setText(formatDuration(total));
}
