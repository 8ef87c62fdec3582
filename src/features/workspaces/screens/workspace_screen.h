#pragma once

#include "features/workspaces/screens/workspace_tab_views.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class MemberFilterRow;
class Registry;

// One workspace ("/workspace/:workspaceId"): its header with the members button and the Edit and
// Delete menu, the strip of eleven tab chips, the member filter row and the open tab. The screen
// always shows the workspace of its route: on its first frame it selects that id, and an id that
// is not in the loaded list shows a "not found" view with a way back instead of another workspace.
class WorkspaceScreen final : public QWidget {
    Q_OBJECT

public:
    WorkspaceScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);

    enum class Mode { Loading, NotFound, Workspace };
    Mode mode() const { return m_mode; }
    const QString& workspaceId() const { return m_workspaceId; }
    QList<QPushButton*> tabChips() const { return m_chipList; }
    // The view hosted for a tab (a placeholder when its feature has none yet), nullptr until the
    // tab was first shown.
    QWidget* tabView(WorkspaceTab tab) const;
    QWidget* currentTabView() const;
    QWidget* backArrow() const { return m_back; }
    QToolButton* menuButton() const { return m_menu; }
    QToolButton* membersButton() const { return m_members; }
    QString headerName() const;

    // The menu's entries, reachable for the keyboard and for tests.
    void editWorkspace();
    void deleteWorkspace();
    void goBack();

    static constexpr int narrowBelow = 768;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void buildWorkspaceView();
    // The tab's view, built on first use.
    QWidget* ensureTab(int index);
    void showTab();
    void leave();

    Registry& m_registry;
    QString m_workspaceId;
    Mode m_mode = Mode::Loading;
    bool m_firstFrameDone = false;
    // The title set on the first frame, set again whenever the screen shows again.
    QString m_title;
    bool m_membersLoaded = false;
    // Set after the first frame: from then on the open tab's view is built when it is shown.
    bool m_tabsReady = false;
    QStackedWidget* m_modes;
    QWidget* m_loading;
    QWidget* m_notFound;
    QWidget* m_page = nullptr;
    QWidget* m_back = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_members = nullptr;
    QToolButton* m_menu = nullptr;
    QList<QPushButton*> m_chipList;
    MemberFilterRow* m_filter = nullptr;
    QStackedWidget* m_content = nullptr;
    std::array<QPointer<QWidget>, workspaceTabCount> m_tabs{};
};
