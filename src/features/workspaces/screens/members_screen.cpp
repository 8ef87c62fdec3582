/*
 * Draws the member page of one workspace and carries out the changes an owner asks for. The
 * constructor builds a header and a stack of three pages, and rebuild() picks the page from the
 * loading flag and from the member list in the shared notifier. A change runs from a row's menu
 * through a question to runChange(), which marks the row busy, awaits the notifier and reports the
 * outcome. Rows are not edited in place: the notifier's changed signal queues a rebuild that reads
 * the list again. Awaited work can outlast the screen, so each coroutine checks its guarded
 * pointer before touching it.
 */
#include "features/workspaces/screens/members_screen.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/theme_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/await_within.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/screens/invite_dialog.h"
#include "features/workspaces/widgets/member_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/emoji_plate.h"
#include "shared/widgets/keyed_rows.h"
#include "shared/widgets/page_back_button.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/tab_chain.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// The same red that the ban and remove dialogs give their confirm button as #D32F2F.
const QColor kError(0xD3, 0x2F, 0x2F);

// Runs one confirmed member change and reports its outcome on the screen.
using Operation = std::function<QCoro::Task<>()>;
// The text of a change that went through, read once it has.
using SuccessText = std::function<QString()>;
// Everything is taken by value, because the coroutine goes on long after its caller has returned
// and a reference could dangle at the first suspension. The guarded pointer turns null when the
// screen is destroyed.
QCoro::Task<> runChange(QPointer<MembersScreen> self, QString memberId, QuestionDialog q, DialogChoice cancel,
                        DialogChoice confirm, Operation operation, SuccessText success, QString failurePrefix,
                        std::function<void(MembersScreen*, const QString&, bool)> setBusy) {
    const bool yes = co_await askYesNo(q.dialog, q.column, cancel, confirm);
    // The screen may have been closed while the question was open. Nothing has been marked busy
    // yet, so there is nothing to undo.
    if (!yes || !self)
        co_return;
    setBusy(self, memberId, true);
    QString failure;
    // The error is carried out of the try block as text, so that success and failure share the
    // check of the screen and the clearing of the busy mark below.
    try {
        co_await operation();
    } catch (const std::exception& e) {
        // The fixed prefix keeps the text non-empty even when what() is empty. The test for
        // success below relies on that.
        failure = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    }
    // The operation does not depend on the screen: it has finished by now even if the screen is
    // gone, and only the report is dropped.
    if (!self)
        co_return;
    setBusy(self, memberId, false);
    // success() is called only here, after the operation, so it can depend on how the operation
    // ended, as the text for a removal does.
    if (failure.isEmpty())
        EditorSupport::showSuccess(self, success());
    else
        SnackBar::show(self, failurePrefix.arg(failure), kError, 3000);
}

// Removes the member and keeps whether the server no longer holds them.
QCoro::Task<> removeAndTell(MembersNotifier* holder, QString memberId, QString workspaceId,
                            std::shared_ptr<bool> reached) {
    *reached = co_await holder->removeMember(std::move(memberId), std::move(workspaceId));
}
} // namespace

// Widgets are built once; later only the current page, the rows and the invite button's visibility
// change. The list widget starts without a parent, since the scroll area takes ownership of it in
// setWidget().
MembersScreen::MembersScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _invite(new QToolButton(this))
    , _refresh(new QToolButton(this))
    , _body(new QStackedWidget(this))
    , _progress(new QWidget(_body))
    , _empty(new QWidget(_body))
    , _listPage(new QScrollArea(_body))
    , _list(new QWidget) {
    setObjectName(QStringLiteral("MembersScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    auto* bar = new QHBoxLayout;
    RoundBackButton* back = makePageBackButton(this, this);
    back->setObjectName(QStringLiteral("back"));
    bar->addWidget(back);
    auto* title = new QLabel(t().members(), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    bar->addWidget(title, 1);
    _invite->setObjectName(QStringLiteral("inviteMember"));
    _invite->setText(QStringLiteral("👤+"));
    _invite->setToolTip(t().inviteMember());
    _invite->setAccessibleName(t().inviteMember());
    connect(_invite, &QToolButton::clicked, this, &MembersScreen::showInviteDialog);
    bar->addWidget(_invite);
    _refresh->setObjectName(QStringLiteral("refresh"));
    _refresh->setText(QStringLiteral("⟳"));
    _refresh->setToolTip(t().tooltipRefresh());
    _refresh->setAccessibleName(t().tooltipRefresh());
    connect(_refresh, &QToolButton::clicked, this, &MembersScreen::refresh);
    bar->addWidget(_refresh);
    column->addLayout(bar);
    column->addWidget(_body, 1);

    auto* progressColumn = new QVBoxLayout(_progress);
    auto* progress = new QProgressBar(_progress);
    // An empty range makes the bar show activity without a known end.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(120);
    progressColumn->addWidget(progress, 0, Qt::AlignCenter);
    _body->addWidget(_progress);

    auto* emptyColumn = new QVBoxLayout(_empty);
    // One part of stretch above and two below put the message above the middle: of 300 spare
    // pixels, 100 go over it and 200 under it.
    emptyColumn->addStretch(1);
    auto* people = new QLabel(QStringLiteral("👥"), _empty);
    QFont big = people->font();
    big.setPointSizeF(big.pointSizeF() * 3);
    people->setFont(big);
    // Its own colours, on a plate where they do not stand out from the page.
    people->setStyleSheet(emojiPlateRule(people->text(), QFontInfo(big).pixelSize(),
                                         palette().color(QPalette::Window), QStringLiteral("QLabel")));
    emptyColumn->addWidget(people, 0, Qt::AlignCenter);
    auto* none = new QLabel(QStringLiteral("No members yet"), _empty);
    none->setObjectName(QStringLiteral("emptyTitle"));
    emptyColumn->addWidget(none, 0, Qt::AlignCenter);
    emptyColumn->addWidget(
        new QLabel(QStringLiteral("Invite someone to collaborate in this workspace."), _empty), 0,
        Qt::AlignCenter);
    emptyColumn->addStretch(2);
    _body->addWidget(_empty);

    _listPage->setObjectName(QStringLiteral("memberList"));
    _listPage->setAccessibleName(t().members());
    // Lets the list widget take the width of the view; without it the rows would stay at their own
    // size.
    _listPage->setWidgetResizable(true);
    _listPage->setFrameShape(QFrame::NoFrame);
    auto* rows = new QVBoxLayout(_list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(8);
    // Takes up the spare height, so that a few rows are not stretched over the whole page.
    rows->addStretch(1);
    _rows = std::make_unique<KeyedRows<Row>>(rows, [this](const Row& row, int) { return makeRow(row); });
    _listPage->setWidget(_list);
    _body->addWidget(_listPage);
    // Tab goes from the header on to the members in order.
    chainTabOrder(_refresh, {_listPage});

    // The notifier is shared through the registry, so its signal also reports changes that did not
    // start on this screen. The rebuild is queued and not run inside the signal.
    connect(registry.read(workspaceMembersProvider), &HolderBase::changed, this,
            &MembersScreen::queueRebuild);
    // A pull may bring members (an invitation accepted on another device), also one that ends
    // after a refresh stopped waiting for it.
    StoreChanges::follow(registry.read(databaseProvider), tableBit(TableId::WorkspaceMembers), this, [this] {
        // A running load() or refresh() ends with its own read and rebuild. The reload here leaves
        // _loading alone, so the list stays in view, and the signal connected above brings the
        // result in.
        if (!_loading)
            spawn(_registry.read(workspaceMembersProvider)->loadMembers(_workspaceId),
                  QStringLiteral("MembersScreen.followSync"));
    });
    // _loading starts out true, so this first pass shows the progress page until the load started
    // by showEvent() ends.
    rebuild();
}

// Defined here, where KeyedRows is a complete type. The header only declares it, and the
// unique_ptr could not delete it there.
MembersScreen::~MembersScreen() = default;

void MembersScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the title and the first load are
    // wanted once.
    if (_started)
        return;
    _started = true;
    // The zero timer waits until control is back in the event loop, so the show event finishes
    // before the load starts. With the screen as its context, the call is dropped if the screen
    // goes first.
    QTimer::singleShot(0, this, [this] {
        PageTitle::bind(_registry, this, [] { return t().members(); })->refresh();
        load();
    });
}

// Raises the flag and rebuilds at once, so the progress page covers the list until the stored
// members have been read.
void MembersScreen::load() {
    _loading = true;
    rebuild();
    // The lambda takes parameters and captures nothing: the closure is a temporary that dies with
    // this statement, and captures read after a suspension would be gone.
    spawn(
        [](QPointer<MembersScreen> self, MembersNotifier* members, QString id) -> QCoro::Task<> {
            co_await members->loadMembers(id);
            if (!self)
                co_return;
            // The flag must fall before the rebuild. A rebuild set off by the notifier during the
            // load still finds it raised and keeps the progress page.
            self->_loading = false;
            self->rebuild();
        }(QPointer<MembersScreen>(this), _registry.read(workspaceMembersProvider), _workspaceId),
        QStringLiteral("MembersScreen.load"));
}

void MembersScreen::refresh() {
    _loading = true;
    rebuild();
    spawn(
        [](QPointer<MembersScreen> self, SyncService* sync, MembersNotifier* members,
           QString id) -> QCoro::Task<> {
            // The store holds what the last cycle brought; the server knows who joined since. A
            // server that does not answer holds the list for a few seconds at most.
            QCoro::Task<SyncOutcome> cycle = sync->syncNow();
            // The outcome is not looked at: whether the cycle ended or the time ran out, the store
            // is read next and shown as it is.
            co_await awaitWithin(std::move(cycle), DelayScale::seconds(kServerWaitSeconds),
                                 QStringLiteral("MembersScreen.refresh"));
            co_await members->loadMembers(id);
            if (!self)
                co_return;
            self->_loading = false;
            self->rebuild();
        }(QPointer<MembersScreen>(this), _registry.read(syncServiceProvider),
                       _registry.read(workspaceMembersProvider), _workspaceId),
        QStringLiteral("MembersScreen.refresh"));
}

// Folds several changes into one rebuild: three signals before the event loop runs again queue a
// single call, as the second and third find the flag set.
void MembersScreen::queueRebuild() {
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // A row's menu may be what changed the members: it must outlive its own action.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MembersScreen::rebuild() {
    // Cleared before the work, so that a change arriving from here on queues a pass of its own.
    _rebuildQueued = false;
    MembersNotifier* holder = _registry.read(workspaceMembersProvider);
    const QList<WorkspaceMemberModel> members = holder->state().membersOf(_workspaceId);
    const std::optional<QString> me = holder->currentUserId();
    const bool owner = MemberRules::isOwner(members, me);
    // Set ahead of the early returns below, so the button follows ownership on the progress and
    // empty pages too.
    _invite->setVisible(owner);
    // Returning here leaves the existing rows untouched behind the progress page, ready to be
    // compared when the load ends.
    if (_loading) {
        _body->setCurrentWidget(_progress);
        return;
    }
    if (members.isEmpty()) {
        _body->setCurrentWidget(_empty);
        return;
    }
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor text =
        palette.color(QStringLiteral("color-text-primary"), this->palette().color(QPalette::WindowText));
    QList<Row> rows;
    rows.reserve(members.size());
    for (const WorkspaceMemberModel& m : members) {
        // Without a current user id, no row counts as the user's own.
        const bool isMe = me && m.userId == *me;
        // An owner manages everyone but themselves: if A owns the workspace and looks at A, B and
        // C, only B and C can be managed. The two colours are part of the row, so a rebuild under
        // another theme makes the rows again.
        rows << Row{m.id, m, isMe, owner && !isMe, primary, text};
    }
    // Only the members that came or changed get a new row: the list keeps its scroll, the focus
    // and a row's open menu across a reload.
    if (_rows->show(rows))
        chainTabOrder(_listPage, _rows->rows());
    _body->setCurrentWidget(_listPage);
}

// Each action captures a copy of the member, since the row passed in is only a reference. The copy
// does not go stale, because a changed member compares unequal and gets a new tile with new
// actions.
QWidget* MembersScreen::makeRow(const Row& row) {
    const WorkspaceMemberModel& m = row.member;
    MemberTile::Actions actions{[this, m] { changeRole(m); }, [this, m] { toggleBan(m); },
                                [this, m] { removeMember(m); }};
    auto* tile = new MemberTile(m, row.isMe, row.canManage, Clock::current().now(), row.primary, row.text,
                                actions, _list);
    // A row made again while its member's change is still running takes its busy mark back from
    // the set.
    tile->setBusy(_busy.contains(m.id));
    return tile;
}

// Gives nothing unless the list page is current, as the rows behind the other pages may be out of
// date. The cast holds because makeRow() is the only source of rows and makes nothing but
// MemberTile.
QList<MemberTile*> MembersScreen::tiles() const {
    if (_body->currentWidget() != _listPage)
        return {};
    QList<MemberTile*> out;
    for (QWidget* row : _rows->rows())
        out << static_cast<MemberTile*>(row);
    return out;
}

bool MembersScreen::isShowingEmptyView() const {
    return _body->currentWidget() == _empty;
}

// The mark is kept by member id as well as on the tile, since a rebuild may replace the tile while
// the change runs.
void MembersScreen::setBusy(const QString& memberId, bool busy) {
    if (busy)
        _busy.insert(memberId);
    else
        _busy.remove(memberId);
    for (MemberTile* tile : tiles()) {
        if (tile->member().id == memberId)
            tile->setBusy(busy);
    }
}

// One dialog at a time: the guarded pointer is null again only after the previous dialog has been
// deleted.
void MembersScreen::showInviteDialog() {
    if (_dialog)
        return;
    _dialog = new InviteDialog(_registry, _workspaceId, this);
    // Sent when the dialog is accepted and when it is cancelled, so the list is read again either
    // way. The dialog is the sender here, which is why its deletion waits for the event loop.
    connect(_dialog, &QDialog::finished, this, [this] {
        if (_dialog)
            _dialog->deleteLater();
        load();
    });
    // Opens the dialog modally but returns at once; the rest happens in the handler above.
    _dialog->open();
}

void MembersScreen::changeRole(const WorkspaceMemberModel& member) {
    // A toggle between two roles: an owner becomes a member, and whoever is not an owner becomes
    // one.
    const QString next = member.isOwner() ? MemberRules::member : MemberRules::owner;
    const QuestionDialog q =
        makeQuestion(this, QStringLiteral("changeRoleDialog"), t().changeRole(),
                     QStringLiteral("Change ") + member.userName + QStringLiteral("'s role from ") +
                         member.role + QStringLiteral(" to ") + next + QStringLiteral("?"));
    MembersNotifier* holder = _registry.read(workspaceMembersProvider);
    // Copied for the operation, which runs after the answer, when the member passed by reference
    // may no longer exist. It captures no screen either, so the change completes without one.
    const QString ws = _workspaceId;
    const QString id = member.id;
    // The failure text is built with a literal %1 as its argument, so the placeholder survives
    // until runChange() puts the error in.
    spawn(runChange(
              this, member.id, q, DialogChoice{t().cancel(), QStringLiteral("cancel")},
              DialogChoice{t().change(), QStringLiteral("confirm")},
              [holder, ws, id, next] { return holder->updateRole(ws, id, next); },
              [text = t().roleUpdated(next == MemberRules::owner ? t().owner() : t().member())] {
                  return text;
              },
              t().failedToUpdateRole(QStringLiteral("%1")),
              [](MembersScreen* s, const QString& i, bool b) { s->setBusy(i, b); }),
          QStringLiteral("MembersScreen.changeRole"));
}

void MembersScreen::toggleBan(const WorkspaceMemberModel& member) {
    // The direction is settled before the question is asked and passed on as a value, so the
    // answer does what the question said even if the member changes meanwhile.
    const bool banning = !member.isBanned;
    const QuestionDialog q = makeQuestion(
        this, QStringLiteral("banDialog"),
        banning ? QStringLiteral("Ban Member") : QStringLiteral("Unban Member"),
        banning ? QStringLiteral("Are you sure you want to ban ") + member.userName +
                      QStringLiteral("? They will lose access to this workspace.")
                : QStringLiteral("Are you sure you want to unban ") + member.userName + QStringLiteral("?"));
    MembersNotifier* holder = _registry.read(workspaceMembersProvider);
    const QString ws = _workspaceId;
    const QString id = member.id;
    spawn(runChange(
              this, member.id, q, DialogChoice{t().cancel(), QStringLiteral("cancel")},
              DialogChoice{banning ? t().ban() : t().unban(), QStringLiteral("confirm"),
                           banning ? QStringLiteral("color: #D32F2F;") : QStringLiteral("color: #2E7D32;")},
              [holder, ws, id, banning] { return holder->toggleBan(ws, id, banning); },
              [banning] {
                  return banning ? QStringLiteral("Member banned") : QStringLiteral("Member unbanned");
              },
              t().failedToUpdateBan(QStringLiteral("%1")),
              [](MembersScreen* s, const QString& i, bool b) { s->setBusy(i, b); }),
          QStringLiteral("MembersScreen.toggleBan"));
}

void MembersScreen::removeMember(const WorkspaceMemberModel& member) {
    const QuestionDialog q =
        makeQuestion(this, QStringLiteral("removeDialog"), t().removeMember(),
                     QStringLiteral("Are you sure you want to remove ") + member.userName +
                         QStringLiteral(" from this workspace? This action cannot be undone."));
    MembersNotifier* holder = _registry.read(workspaceMembersProvider);
    const QString ws = _workspaceId;
    const QString id = member.id;
    // Shared by the operation, which writes it, and the success text, which reads it afterwards to
    // tell a finished removal from a queued one. A plain local would be gone by then.
    auto reached = std::make_shared<bool>(true);
    spawn(runChange(
              this, member.id, q, DialogChoice{t().cancel(), QStringLiteral("cancel")},
              DialogChoice{t().remove(), QStringLiteral("confirm"), QStringLiteral("color: #D32F2F;")},
              [holder, ws, id, reached] { return removeAndTell(holder, id, ws, reached); },
              [reached] { return *reached ? t().memberRemoved() : t().memberRemovalQueued(); },
              t().failedToRemoveMember(QStringLiteral("%1")),
              [](MembersScreen* s, const QString& i, bool b) { s->setBusy(i, b); }),
          QStringLiteral("MembersScreen.removeMember"));
}
