#include "features/timer/widgets/history_list.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/duration_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>

void HistoryModel::setEntries(const QList<HistoryEntry>& entries) {
    if (entries.size() == m_entries.size()) {
        // Same rows (a selection change): repaint instead of rebuilding the view.
        bool sameIds = true;
        for (int i = 0; i < entries.size() && sameIds; ++i)
            sameIds = entries.at(i).id == m_entries.at(i).id;
        if (sameIds) {
            m_entries = entries;
            if (!entries.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(entries.size()) - 1));
            return;
        }
    }
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QStringList HistoryModel::cellTexts(const HistoryEntry& entry) {
    return {TimerRules::timeOfDay(entry.startTime), formatDuration(entry.totalSeconds),
            entry.uploadTime ? TimerRules::timeOfDay(*entry.uploadTime) : QStringLiteral("—")};
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const HistoryEntry& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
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
    , m_tint(std::move(tint))
    , m_text(std::move(text)) {}

void HistoryCard::setColors(const QColor& tint, const QColor& text) {
    m_tint = tint;
    m_text = text;
}

QColor HistoryCard::rowColor(const QColor& tint, bool selected, bool first) {
    if (selected)
        return withOpacity(tint, 0.5);
    if (first)
        return withOpacity(tint, 0.3);
    return Qt::transparent;
}

void HistoryCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const HistoryModel*>(index.model());
    if (!model)
        return;
    const HistoryEntry& entry = model->entries().at(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(6, 2, -6, -2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(rowColor(m_tint, entry.isSelected, index.row() == 0));
    painter->drawRoundedRect(r, 8, 8);
    if (entry.isSelected) {
        // Chosen rows differ by more than their tint: an outline and bold figures.
        painter->setPen(QPen(m_text, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(m_text, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, 8, 8);
    }
    painter->setPen(m_text);
    const QStringList cells = HistoryModel::cellTexts(entry);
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
    , m_registry(registry)
    , m_model(new HistoryModel(this))
    , m_delegate(new HistoryCard(Qt::gray, Qt::black, this))
    , m_view(new QListView(this))
    , m_empty(new QLabel(QStringLiteral("No timer sessions today"), this))
    , m_total(new QLabel(this))
    , m_totalBar(new QWidget(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    auto* header = new QHBoxLayout;
    const QList<std::tuple<QString, QString, QString>> heads{
        {QStringLiteral("assets/icons/ui-multi/icon-time-start.svg"), QStringLiteral("timer_history_start"), t().timerStart()},
        {QStringLiteral("assets/icons/ui-multi/icon-timer.svg"), QStringLiteral("timer_history_duration"), t().timerDuration()},
        {QStringLiteral("assets/icons/ui-multi/icon-time-upload.svg"), QStringLiteral("timer_history_upload"), t().timerUpload()}};
    for (const auto& [asset, style, label] : heads) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(new ThemedSvgIcon(registry, asset, 24, std::nullopt, style, this), 0, Qt::AlignHCenter);
        auto* text = new QLabel(label, this);
        text->setAlignment(Qt::AlignCenter);
        cell->addWidget(text);
        header->addLayout(cell, 1);
    }
    column->addLayout(header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_view, 1);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    auto* bar = new QHBoxLayout(m_totalBar);
    m_total->setAlignment(Qt::AlignCenter);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    bar->addWidget(m_total);
    column->addWidget(m_totalBar);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT entryTapped(index.data(HistoryModel::EntryIdRole).toString()); });
    connect(m_view, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT entryOpened(index.data(HistoryModel::EntryIdRole).toString()); });
    m_view->installEventFilter(this);
    applyColors();
    setEntries({});
}

bool HistoryList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_view->currentIndex();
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

void HistoryList::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.color(QStringLiteral("color-primary-600"), QColor(0x8E, 0xA7, 0xE9)));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    m_delegate->setColors(palette.color(QStringLiteral("color-primary-500"), QColor(0xB4, 0xC6, 0xF2)), text);
}

void HistoryList::setEntries(const QList<HistoryEntry>& entries) {
    m_model->setEntries(entries);
    const bool empty = entries.isEmpty();
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
    m_totalBar->setVisible(!empty);
    qint64 total = 0;
    for (const HistoryEntry& entry : entries)
        total += entry.totalSeconds;
    m_total->setText(formatDuration(total));
}
