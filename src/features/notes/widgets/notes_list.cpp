#include "features/notes/widgets/notes_list.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/card_grid_rules.h"
#include "core/utils/spawn.h"
#include "features/notes/providers/note_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int actionRowHeight = 72;
}

NotesList::NotesList(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_notes(registry.read(notesProvider))
    , m_message(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_canvas(new QWidget)
    , m_actions(new QWidget(this)) {
    setObjectName(QStringLiteral("NotesList"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 4, 0, 12);
    m_delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                              QStringLiteral("timing_delete"), QString(), 48, m_actions);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("timing_add"), QString(), 48, m_actions);
    row->addWidget(m_delete);
    row->addWidget(m_add);
    grid->addWidget(m_scroll, 0, 0);
    grid->addWidget(m_message, 0, 0);
    grid->addWidget(m_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_delete, &QPushButton::clicked, this, &NotesList::deleteSelected);
    connect(m_add, &QPushButton::clicked, this, &NotesList::addNote);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotesList::layoutCards);

    m_navigate = [this](const QString& location) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->push(location);
    };

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &NotesList::refresh);
    };
    watch(registry.read(selectedWorkspaceIdProvider));
    watch(m_notes);
    watch(registry.read(selectedNoteIdProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this, [this] {
        if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
            spawn(m_notes->loadNotes(*ws), QStringLiteral("NotesList.sync"));
    });
    bindRetranslate(this, [this] { retranslate(); });
}

NotesList::~NotesList() = default;

void NotesList::retranslate() {
    m_delete->setAccessibleName(t().delete_());
    m_delete->setToolTip(t().delete_());
    m_add->setAccessibleName(t().newNote());
    m_add->setToolTip(t().newNote());
    refresh();
}

NoteCard::Colors NotesList::cardColors() const {
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const QColor selected = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const QColor normal = scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
    return {palette.color(QStringLiteral("color-primary-500"), selected),
            palette.color(QStringLiteral("color-primary-600"), normal),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

void NotesList::refresh() {
    const std::optional<QString> workspace = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (!workspace) {
        m_message->setText(t().noWorkspaceSelected());
        m_message->show();
        m_scroll->hide();
        m_actions->hide();
        return;
    }
    if (workspace != m_lastWorkspaceId) {
        m_lastWorkspaceId = workspace;
        QTimer::singleShot(0, this, [this, ws = *workspace] {
            spawn(m_notes->loadNotes(ws), QStringLiteral("NotesList.load"));
        });
    }
    m_list = m_notes->state().value(*workspace);
    m_actions->show();
    m_delete->setVisible(m_registry.read(selectedNoteIdProvider)->state().has_value());
    if (m_list.isEmpty()) {
        m_message->setText(t().noNotes());
        m_message->show();
        m_scroll->hide();
    } else {
        m_message->hide();
        m_scroll->show();
    }
    const NoteCard::Colors colors = cardColors();
    for (NoteCard* card : std::as_const(m_cards))
        card->setColors(colors);
    layoutCards();
}

void NotesList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

QList<NoteCard*> NotesList::visibleCards() const {
    QList<NoteCard*> out;
    for (const NoteModel& note : m_list) {
        if (NoteCard* card = m_cards.value(note.id))
            out << card;
    }
    return out;
}

void NotesList::layoutCards() {
    const int width = m_scroll->viewport()->width();
    m_columns = cardGridColumns(this->width());
    const int cellWidth = qMax(1, (width > 0 ? width : this->width()) / m_columns);
    const int cellHeight = cardCellHeight(cellWidth);
    const int rows = int((m_list.size() + m_columns - 1) / m_columns);
    // Room below the last row for the buttons.
    m_canvas->setFixedSize(qMax(1, width), rows * cellHeight + actionRowHeight);

    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    const int firstRow = qMax(0, top / qMax(1, cellHeight) - 1);
    const int lastRow = qMin(rows - 1, bottom / qMax(1, cellHeight) + 1);
    const std::optional<QString> selected = m_registry.read(selectedNoteIdProvider)->state();
    const NoteCard::Colors colors = cardColors();
    QSet<QString> wanted;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < m_columns; ++col) {
            const int index = row * m_columns + col;
            if (index >= m_list.size())
                break;
            const NoteModel& note = m_list.at(index);
            wanted.insert(note.id);
            NoteCard* card = m_cards.value(note.id);
            if (!card) {
                card = new NoteCard(note, false, colors, m_canvas);
                const QString id = note.id;
                connect(card, &NoteCard::tapped, this, [this, id] { toggleSelection(id); });
                connect(card, &NoteCard::doubleTapped, this, [this, id] { openNote(id); });
                m_cards.insert(id, card);
                card->show();
            }
            card->setNote(note);
            card->setSelected(selected == note.id);
            const int x = layoutDirection() == Qt::RightToLeft ? width - (col + 1) * cellWidth : col * cellWidth;
            card->setGeometry(x, row * cellHeight, cellWidth, cellHeight);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // The focused card stays while its note does, so the keyboard never loses its place.
        const QString id = it.key();
        if (wanted.contains(id) ||
            (it.value()->hasFocus() &&
             std::any_of(m_list.cbegin(), m_list.cend(), [&id](const NoteModel& n) { return n.id == id; }))) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
}

void NotesList::toggleSelection(const QString& id) {
    SelectedNoteIdHolder* selected = m_registry.read(selectedNoteIdProvider);
    selected->set(selected->state() == id ? std::nullopt : std::optional<QString>(id));
}

void NotesList::openNote(const QString& id) {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state(); ws && m_navigate)
        m_navigate(RoutePaths::workspace(*ws) + QStringLiteral("/note/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

void NotesList::addNote() {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state(); ws && m_navigate)
        m_navigate(RoutePaths::workspace(*ws) + QStringLiteral("/note/add"));
}

void NotesList::deleteSelected() {
    const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state();
    SelectedNoteIdHolder* selected = m_registry.read(selectedNoteIdProvider);
    if (!ws || !selected->state())
        return;
    const QString id = *selected->state();
    // The selection goes first, so the delete button vanishes at once.
    selected->set(std::nullopt);
    spawn(m_notes->deleteNote(*ws, id), QStringLiteral("NotesList.delete"));
}
