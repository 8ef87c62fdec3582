#pragma once

#include "core/database/table.h"
#include "core/providers/state_holder.h"
#include "core/router/route_table.h"
#include "i18n/translations.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/lazy_card_grid.h"

#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class HolderBase;
class QLabel;
class QPushButton;
class Registry;

// The frame of a workspace tab that shows the selected workspace's records as cards: a lazy card
// grid, a centred message when no workspace is selected or the list is empty, and two icons
// floating at the bottom, delete (while a record is selected) and add. A tap on a card selects
// it (a second tap clears the selection), a double tap opens it. The list loads when the
// workspace changes and again whenever one of the tab's tables takes a commit (here or by a
// pull); the grid matches each new list to its cards by id, so a reload keeps the scroll, the
// focused card and every card whose record stayed. Colours follow the palette.
//
// A tab passes its parts in `Setup`, implements the hooks and calls `start()` as the last step
// of its constructor.
class WorkspaceCardTab : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;
    using Selection = StateHolder<std::optional<QString>>;
    // Asks before a record is deleted; true to delete. The shared confirmation by default.
    using ConfirmDelete = DeletionQuestion;

    ~WorkspaceCardTab() override;

    // Opens a location (the editor's route); the router's push by default.
    void setNavigate(Navigate navigate) { _navigate = std::move(navigate); }
    void setDeleteConfirmation(ConfirmDelete confirm) { _confirmDelete = std::move(confirm); }

    int columnCount() const { return _grid->columnCount(); }
    QLabel* messageLabel() const { return _message; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* addButton() const { return _add; }
    QWidget* actionRow() const { return _actions; }
    QScrollArea* scrollArea() const { return _grid; }

    // Selects the record, or clears the selection when it was that record.
    void toggleSelection(const QString& id);
    // Asks (the question left open, the call returning at once), then deletes the record that
    // was selected; the selection goes first, so the delete icon vanishes at once. A refused
    // question keeps the record and its selection.
    void deleteSelected();

protected:
    // One of the texts, read in the current language whenever it is shown.
    using Text = QString (Translations::*)() const;

    struct Setup {
        // The object name, also naming the tab's background tasks.
        QString name;
        // The holder whose changes re-read the list.
        HolderBase* records = nullptr;
        // Every table the tab's cards and figures are made of: the list loads again whenever a
        // write to one of them commits (a pull, another screen).
        TableMask tables = 0;
        Selection* selection = nullptr;
        // The routes that open one record (workspace id, record id) and start one (workspace id).
        RouteId editRoute = RouteId::NoteEdit;
        RouteId addRoute = RouteId::NoteAdd;
        LazyCardGrid::Shape shape;
        QString addIconStyle = QStringLiteral("timing_add");
        QMargins actionMargins{0, 4, 0, 12};
        // -1 for the style's spacing.
        int actionSpacing = -1;
        // Delete only a selection that this tab lists (not one left from another workspace).
        bool deleteOnlyListed = false;
        // The message of an empty list.
        Text emptyText = nullptr;
        // What a screen reader calls the list (the tab's name).
        Text listName = nullptr;
        // The add icon's name, and the heading of the question before a delete ("Delete Note").
        Text addText = &Translations::create;
        Text deleteHeading = &Translations::delete_;
    };

    WorkspaceCardTab(Registry& registry, Setup setup, QWidget* parent);
    // Watches the holders and shows the first state.
    void start();

    Registry& registry() const { return _registry; }
    const std::optional<QString>& workspaceId() const { return _lastWorkspaceId; }
    const LazyCardGrid* grid() const { return _grid; }
    bool isSelected(const QString& id) const { return _setup.selection->state() == id; }
    void openRecord(const QString& id);
    void addRecord();

    // Loads the workspace's records into their holder (and the figures the cards show).
    virtual QCoro::Task<> load(QString workspaceId) = 0;
    // Reads the workspace's records from their holder; answers their ids in the order shown.
    virtual QStringList readList(const QString& workspaceId) = 0;
    // Gives the cards that exist the palette's colours.
    virtual void recolour() = 0;
    virtual QWidget* makeCard(int index, QWidget* canvas) = 0;
    virtual void updateCard(QWidget* card, int index) = 0;
    virtual QCoro::Task<> deleteRecord(QString workspaceId, QString id) = 0;
    // The record's title, as the question before a delete names it.
    virtual QString recordTitle(const QString& id) const = 0;
    void resizeEvent(QResizeEvent* event) override;
    // The title of the record with that id in a list of models, empty when it is not there.
    template <typename Model> static QString titleIn(const QList<Model>& list, const QString& id) {
        for (const Model& m : list) {
            if (m.id == id)
                return m.title;
        }
        return QString();
    }

private:
    QCoro::Task<> deleteOnceAsked(QString workspace, QString selected);
    QString textOf(Text which) const;
    void refresh();
    void retranslate();
    void navigate(const QString& location);
    void placeActions();

    Registry& _registry;
    Setup _setup;
    std::optional<QString> _lastWorkspaceId;
    Navigate _navigate;
    ConfirmDelete _confirmDelete;

    QLabel* _message;
    LazyCardGrid* _grid;
    QWidget* _actions;
    QPushButton* _delete;
    QPushButton* _add;
    bool _actionsDocked = false;
};
