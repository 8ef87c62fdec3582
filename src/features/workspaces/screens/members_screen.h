#pragma once

#include "features/workspaces/screens/invite_dialog.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class MemberTile;
class Registry;
struct WorkspaceMemberModel;

// The members of one workspace ("/workspace/:workspaceId/members"). Owners invite people and
// change, ban and remove the others; everyone else sees the list only.
class MembersScreen final : public QWidget {
    Q_OBJECT

public:
    MembersScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);

    QList<MemberTile*> tiles() const;
    QToolButton* inviteButton() const { return m_invite; }
    QToolButton* refreshButton() const { return m_refresh; }
    bool isLoading() const { return m_loading; }
    bool isShowingEmptyView() const;
    InviteDialog* inviteDialog() const { return m_dialog; }

    void load();
    void showInviteDialog();
    void changeRole(const WorkspaceMemberModel& member);
    void toggleBan(const WorkspaceMemberModel& member);
    void removeMember(const WorkspaceMemberModel& member);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void queueRebuild();
    void rebuild();
    void setBusy(const QString& memberId, bool busy);

    Registry& m_registry;
    QString m_workspaceId;
    bool m_loading = true;
    bool m_started = false;
    bool m_rebuildQueued = false;
    QSet<QString> m_busy;
    QToolButton* m_invite;
    QToolButton* m_refresh;
    QStackedWidget* m_body;
    QWidget* m_progress;
    QWidget* m_empty;
    QWidget* m_listPage;
    QPointer<InviteDialog> m_dialog;
};
