#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/widgets/note_card.h"
#include "features/workspaces/widgets/workspace_card_tab.h"

class NotesNotifier;

// The notes tab of the workspace screen: a grid of note cards; a tap selects, a double tap opens
// the editor; the buttons at the bottom delete the selected note and add one. Only the cards in
// view exist, so a long list stays quick.
class NotesList final : public WorkspaceCardTab {
    Q_OBJECT

public:
    explicit NotesList(Registry& registry, QWidget* parent = nullptr);
    ~NotesList() override;

    QList<NoteCard*> visibleCards() const { return grid()->cardsAs<NoteCard>(); }
    NoteCard* cardFor(const QString& id) const { return grid()->cardAs<NoteCard>(id); }

    void openNote(const QString& id) { openRecord(id); }
    void addNote() { addRecord(); }

protected:
    QCoro::Task<> load(QString workspaceId) override;
    QStringList readList(const QString& workspaceId) override;
    QString emptyText() const override;
    QString addText() const override;
    void recolour() override;
    QWidget* makeCard(int index, QWidget* canvas) override;
    void updateCard(QWidget* card, int index) override;
    QCoro::Task<> deleteRecord(QString workspaceId, QString id) override;
    QString deleteHeading() const override;
    QString recordTitle(const QString& id) const override;

private:
    NoteCard::Colors cardColors() const;

    NotesNotifier* _notes;
    QList<NoteModel> _list;
};
