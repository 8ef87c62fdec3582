#pragma once

#include "features/workspaces/screens/workspace_tab_views.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class ElidedLabel;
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
    Mode mode() const { return _mode; }
    const QString& workspaceId() const { return _workspaceId; }
    QList<QPushButton*> tabChips() const { return _chipList; }
    // The view hosted for a tab (a placeholder when its feature has none yet), nullptr until the
    // tab was first shown.
    QWidget* tabView(WorkspaceTab tab) const;
    QWidget* currentTabView() const;
    QWidget* backArrow() const { return _back; }
    QToolButton* menuButton() const { return _menu; }
    QToolButton* membersButton() const { return _members; }
    QString headerName() const;

    // The menu's entries, reachable for the keyboard and for tests.
    void editWorkspace();
    void deleteWorkspace();
    void goBack();

    static constexpr int narrowBelow = 768;

    // What the first opening of a workspace in the process would otherwise do on the click, done
    // ahead in steps of a few ms of the window thread each: the tab chips' emoji pictures at the
    // resting and the chosen chip's fonts, the members button's plate, and the header's emoji of
    // the workspaces listed. `host` is a hidden widget of the window the screen will open in; a
    // step does nothing once it is gone. Run them one per turn of the event loop.
    static QList<std::function<void()>> firstOpenSteps(Registry& registry, QWidget* host);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void buildWorkspaceView();
    // The tab's view, built on first use.
    QWidget* ensureTab(int index);
    void showTab();
    // Gives the chip of tab `index` the chosen look and the others the resting one.
    void styleChips(int index);
    void keepChosenChipInView();
    void leave();

    Registry& _registry;
    QString _workspaceId;
    Mode _mode = Mode::Loading;
    bool _firstFrameDone = false;
    // The title set on the first frame, set again whenever the screen shows again.
    QString _title;
    bool _membersLoaded = false;
    // Set after the first frame: from then on the open tab's view is built when it is shown.
    bool _tabsReady = false;
    QStackedWidget* _modes;
    QWidget* _loading;
    QWidget* _notFound;
    // The header, the tabs, the member filter and the open tab, scrolling together.
    QScrollArea* _pageScroll = nullptr;
    QWidget* _page = nullptr;
    QWidget* _back = nullptr;
    QLabel* _icon = nullptr;
    ElidedLabel* _name = nullptr;
    QToolButton* _members = nullptr;
    QToolButton* _menu = nullptr;
    QList<QPushButton*> _chipList;
    MemberFilterRow* _filter = nullptr;
    QStackedWidget* _content = nullptr;
    std::array<QPointer<QWidget>, workspaceTabCount> _tabs{};
};
