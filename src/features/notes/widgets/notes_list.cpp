#include "features/notes/widgets/notes_list.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "features/notes/providers/note_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

namespace {
// Room below the last row for the buttons.
constexpr int actionRowHeight = 72;

LazyCardGrid::Shape noteGrid() {
    LazyCardGrid::Shape shape;
    shape.bottomRoom = actionRowHeight;
    return shape;
}
} // namespace

NotesList::NotesList(Registry& registry, QWidget* parent)
    : WorkspaceCardTab(registry,
                       {.name = QStringLiteral("NotesList"),
                        .records = registry.read(notesProvider),
                        .selection = registry.read(selectedNoteIdProvider),
                        .editRoute = RouteId::NoteEdit,
                        .addRoute = RouteId::NoteAdd,
                        .shape = noteGrid()},
                       parent)
    , _notes(registry.read(notesProvider)) {
    start();
}

NotesList::~NotesList() = default;

QCoro::Task<> NotesList::load(QString workspaceId) {
    return _notes->loadNotes(workspaceId);
}

QStringList NotesList::readList(const QString& workspaceId) {
    _list = _notes->state().value(workspaceId);
    return LazyCardGrid::idsOf(_list);
}

QString NotesList::emptyText() const {
    return t().noNotes();
}

QString NotesList::addText() const {
    return t().newNote();
}

NoteCard::Colors NotesList::cardColors() const {
    const ThemePalette palette = currentViewPalette(registry());
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    const QColor selected = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const QColor normal = scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
    return {palette.color(QStringLiteral("color-primary-500"), selected),
            palette.color(QStringLiteral("color-primary-600"), normal),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

void NotesList::recolour() {
    const NoteCard::Colors colors = cardColors();
    for (NoteCard* card : visibleCards())
        card->setColors(colors);
}

QWidget* NotesList::makeCard(int index, QWidget* canvas) {
    const NoteModel& note = _list.at(index);
    auto* card = new NoteCard(note, false, cardColors(), canvas);
    const QString id = note.id;
    connect(card, &NoteCard::tapped, this, [this, id] { toggleSelection(id); });
    connect(card, &NoteCard::doubleTapped, this, [this, id] { openNote(id); });
    return card;
}

void NotesList::updateCard(QWidget* card, int index) {
    const NoteModel& note = _list.at(index);
    auto* noteCard = static_cast<NoteCard*>(card);
    noteCard->setNote(note);
    noteCard->setSelected(isSelected(note.id));
}

QCoro::Task<> NotesList::deleteRecord(QString workspaceId, QString id) {
    return _notes->deleteNote(workspaceId, id);
}

QString NotesList::deleteHeading() const {
    return t().deleteNote();
}

QString NotesList::recordTitle(const QString& id) const {
    return titleIn(_list, id);
}
