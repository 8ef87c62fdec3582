#pragma once

#include "features/notes/models/note_model.h"
#include "features/notes/widgets/note_card.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class NotesNotifier;
class QLabel;
class QPushButton;
class QScrollArea;
class Registry;

// The notes tab of the workspace screen: a grid of note cards; a tap selects, a double tap opens
// the editor; the buttons at the bottom delete the selected note and add one. Only the cards in
// view exist, so a long list stays quick.
class NotesList final : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;

    explicit NotesList(Registry& registry, QWidget* parent = nullptr);
    ~NotesList() override;

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }

    int columnCount() const { return m_columns; }
    QList<NoteCard*> visibleCards() const;
    NoteCard* cardFor(const QString& id) const { return m_cards.value(id); }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }
    QScrollArea* scrollArea() const { return m_scroll; }

    void toggleSelection(const QString& id);
    void openNote(const QString& id);
    void addNote();
    void deleteSelected();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutCards();
    void retranslate();
    NoteCard::Colors cardColors() const;

    Registry& m_registry;
    NotesNotifier* m_notes;
    std::optional<QString> m_lastWorkspaceId;
    QList<NoteModel> m_list;
    QHash<QString, NoteCard*> m_cards;
    int m_columns = 1;
    Navigate m_navigate;

    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_canvas;
    QWidget* m_actions;
    QPushButton* m_delete;
    QPushButton* m_add;
};
