#pragma once

#include "app/shell/shell_panel.h"

#include <QPointer>

class AppRouter;
class QScrollArea;
class QVBoxLayout;
class ShellEnvironment;

// The wide layout's second rail: the way back to the workspace list and one tile per
// workspace, the open one marked.
class WorkspaceRail final : public ShellPanel {
    Q_OBJECT

public:
    WorkspaceRail(AppRouter* router, ShellEnvironment& env, QWidget* parent = nullptr);

    static constexpr int width = 64;

private:
    void rebuildTiles();
    void goBackToWorkspaces();

    AppRouter* _router;
    ShellEnvironment& _env;
    QWidget* _back;
    QWidget* _spinner;
    QScrollArea* _scroll;
    QVBoxLayout* _tiles;
};
