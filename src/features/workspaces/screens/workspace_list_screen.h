#pragma once

#include "features/workspaces/models/workspace_model.h"

#include <QColor>
#include <QWidget>
#include <memory>

template <typename Item> class KeyedRows;

class QAction;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class Registry;
class WorkspaceTile;

// The list of workspaces ("/workspaces"): pinned ones first, a search by name, a tap opens one,
// the add button opens the editor for a new one.
class WorkspaceListScreen final : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceListScreen(Registry& registry, QWidget* parent = nullptr);
    ~WorkspaceListScreen() override;

    QList<WorkspaceTile*> tiles() const;
    // The section headers as shown, top to bottom.
    QStringList sectionHeaders() const;
    bool isShowingProgress() const;
    QLineEdit* searchBox() const { return _search; }
    QWidget* addButton() const { return _add; }
    // Opens the editor for a new workspace on top of everything.
    void openEditor();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A row of the list: a section's header, or a workspace's tile. A row is made again only
    // when what it shows changed.
    struct Row {
        QString id;
        // A header's text; empty for a tile.
        QString header;
        WorkspaceModel workspace;
        bool selected = false;
        QColor text;
        qint64 ageDays = 0;
        // A header below another section.
        bool spaced = false;
        bool operator==(const Row&) const = default;
    };

    void queueRebuild();
    void rebuild();
    QWidget* makeRow(const Row& row, QWidget* list);
    void open(const QString& id);

    Registry& _registry;
    QLineEdit* _search;
    QAction* _glass = nullptr;
    QWidget* _add;
    QProgressBar* _progress;
    QScrollArea* _scroll;
    std::unique_ptr<KeyedRows<Row>> _rows;
    bool _rebuildQueued = false;
    bool _shown = false;
};
