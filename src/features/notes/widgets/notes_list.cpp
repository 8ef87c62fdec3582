/*
 * Fits the shared card tab to notes. The constructor hands the base the providers, routes and
 * texts it works with, and the overrides supply the steps that depend on the record type. Loading
 * and deleting go to the notifier behind notesProvider, and readList takes one workspace's notes
 * out of that same notifier's state.
 */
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
    : RecordCardTab(registry,
                    {.name = QStringLiteral("NotesList"),
                     .records = registry.read(notesProvider),
                     .tables = tableBit(TableId::Notes),
                     .selection = registry.read(selectedNoteIdProvider),
                     .editRoute = RouteId::NoteEdit,
                     .addRoute = RouteId::NoteAdd,
                     .shape = noteGrid(),
                     .emptyText = &Translations::noNotes,
                     .listName = &Translations::notesMetricLabel,
                     .addText = &Translations::newNote,
                     .deleteHeading = &Translations::deleteNote},
                    parent)
    , _notes(registry.read(notesProvider)) {
    // Called here and not earlier: only now is _notes set, and only now do virtual calls reach
    // this class's overrides.
    start();
}

NotesList::~NotesList() = default;

QCoro::Task<> NotesList::load(QString workspaceId) {
    return _notes->loadNotes(workspaceId);
}

QStringList NotesList::readList(const QString& workspaceId) {
    return setShownList(_notes->state().value(workspaceId));
}

NoteCard::Colors NotesList::cardColors() const {
    const ThemePalette palette = currentViewPalette(registry());
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    // A scheme without a valid container colour gives its plain primary or secondary instead; the
    // result is then passed along with the palette lookup below.
    const QColor selected = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const QColor normal = scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
    // Filled by position, so the order has to match the fields of Colors.
    return {palette.color(QStringLiteral("color-primary-500"), selected),
            palette.color(QStringLiteral("color-primary-600"), normal),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

// A card starts unselected, whatever the selection is at that moment.
NoteCard* NotesList::newCard(const NoteModel& note, int, QWidget* canvas) {
    return new NoteCard(note, false, cardColors(), canvas);
}

void NotesList::fillCard(NoteCard* card, const NoteModel& note, int) {
    card->setNote(note);
}

QCoro::Task<> NotesList::deleteRecord(QString workspaceId, QString id) {
    return _notes->deleteNote(workspaceId, id);
}
