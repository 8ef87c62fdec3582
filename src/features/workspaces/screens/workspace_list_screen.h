#pragma once

#include <QWidget>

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
    void queueRebuild();
    void rebuild();
    void open(const QString& id);

    Registry& _registry;
    QLineEdit* _search;
    QAction* _glass = nullptr;
    QWidget* _add;
    QProgressBar* _progress;
    QScrollArea* _scroll;
    bool _rebuildQueued = false;
    bool _shown = false;
};
