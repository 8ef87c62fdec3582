#pragma once

#include "features/workspaces/models/workspace_member_model.h"

#include <QFrame>
#include <functional>

class QProgressBar;
class QToolButton;

// One row of the members list: avatar, name with its badges, role and joined date, and for an
// owner looking at someone else the menu of role, ban and removal.
class MemberTile final : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> changeRole;
        std::function<void()> toggleBan;
        std::function<void()> remove;
    };

    MemberTile(const WorkspaceMemberModel& member, bool isMe, bool canManage, const QDateTime& now,
               const QColor& primary, const QColor& text, Actions actions, QWidget* parent = nullptr);

    const WorkspaceMemberModel& member() const { return _member; }
    // Nullptr when the row cannot be managed.
    QToolButton* menuButton() const { return _menu; }
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    QStringList badges() const { return _badges; }

private:
    WorkspaceMemberModel _member;
    QToolButton* _menu = nullptr;
    QProgressBar* _progress = nullptr;
    QStringList _badges;
    bool _busy = false;
};
