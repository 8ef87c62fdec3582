#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/widgets/note_card.h"
#include "features/workspaces/widgets/record_card_tab.h"

class NotesNotifier;

// The notes tab of the workspace screen: a grid of note cards; a tap selects, a double tap opens
// the editor; the buttons at the bottom delete the selected note and add one. Only the cards in
// view exist, so a long list stays quick.
class NotesList final : public RecordCardTab<NoteCard, NoteModel> {
    Q_OBJECT

public:
    explicit NotesList(Registry& registry, QWidget* parent = nullptr);
    ~NotesList() override;

    void openNote(const QString& id) { openRecord(id); }
    void addNote() { addRecord(); }

protected:
    QCoro::Task<> load(QString workspaceId) override;
    QStringList readList(const QString& workspaceId) override;
    QCoro::Task<> deleteRecord(QString workspaceId, QString id) override;
    NoteCard* newCard(const NoteModel& note, int index, QWidget* canvas) override;
    void fillCard(NoteCard* card, const NoteModel& note, int index) override;
    NoteCard::Colors cardColors() const override;

private:
    NotesNotifier* _notes;
};
