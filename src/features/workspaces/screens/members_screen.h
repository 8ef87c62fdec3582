#pragma once

#include "features/workspaces/models/workspace_member_model.h"
#include "features/workspaces/screens/invite_dialog.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>

template <typename Item> class KeyedRows;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class MemberTile;
class Registry;

// The members of one workspace ("/workspace/:workspaceId/members"). Owners invite people and
// change, ban and remove the others; everyone else sees the list only.
class MembersScreen final : public QWidget {
    Q_OBJECT

public:
    MembersScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~MembersScreen() override;

    QList<MemberTile*> tiles() const;
    QToolButton* inviteButton() const { return _invite; }
    QToolButton* refreshButton() const { return _refresh; }
    bool isLoading() const { return _loading; }
    bool isShowingEmptyView() const;
    InviteDialog* inviteDialog() const { return _dialog; }

    // Shows the stored members (the first frame).
    void load();
    // Brings the members from the server first (the refresh button), then shows them.
    void refresh();
    void showInviteDialog();
    void changeRole(const WorkspaceMemberModel& member);
    void toggleBan(const WorkspaceMemberModel& member);
    void removeMember(const WorkspaceMemberModel& member);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a member's row shows; a row is made again only when this changed.
    struct Row {
        QString id;
        WorkspaceMemberModel member;
        bool isMe = false;
        bool canManage = false;
        QColor primary;
        QColor text;
        bool operator==(const Row&) const = default;
    };

    void queueRebuild();
    void rebuild();
    QWidget* makeRow(const Row& row);
    void setBusy(const QString& memberId, bool busy);

    Registry& _registry;
    QString _workspaceId;
    bool _loading = true;
    bool _started = false;
    bool _rebuildQueued = false;
    QSet<QString> _busy;
    QToolButton* _invite;
    QToolButton* _refresh;
    QStackedWidget* _body;
    QWidget* _progress;
    QWidget* _empty;
    QScrollArea* _listPage;
    QWidget* _list;
    std::unique_ptr<KeyedRows<Row>> _rows;
    QPointer<InviteDialog> _dialog;
};
