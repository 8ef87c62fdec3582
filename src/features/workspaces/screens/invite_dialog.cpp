/*
 * A modal dialog that takes an e-mail address, checks it locally and invites its owner to a
 * workspace. invite() locks the controls and starts a detached coroutine that finds the
 * workspace's server id, running a sync cycle when there is none, and passes it to
 * MembersNotifier::inviteMember. A failure unlocks the dialog and appears under the field; success
 * closes it and shows a snack bar. The coroutine can outlive the dialog, so it works on its own
 * copies and a guarded pointer.
 */
#include "features/workspaces/screens/invite_dialog.h"

#include "core/providers/theme_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

InviteDialog::InviteDialog(Registry& registry, QString workspaceId, QWidget* parent)
    : QDialog(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _address(new QLineEdit(this))
    , _error(new QLabel(this))
    , _cancel(new QPushButton(t().cancel(), this))
    , _invite(new QPushButton(t().invite(), this))
    , _progress(new QProgressBar(this)) {
    setObjectName(QStringLiteral("InviteDialog"));
    setWindowTitle(t().inviteMember());
    setModal(true);
    setMinimumWidth(380);
    const ThemePalette palette = currentViewPalette(registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor error = palette.color(QStringLiteral("color-error"), QColor(0xD3, 0x2F, 0x2F));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    auto* badge = new QLabel(QStringLiteral("👤+"), this);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(56, 56);
    // The radius of 28 is half the fixed side of 56, which turns the square label into a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 28px; font-size: 20px;")
                             .arg(cssColor(withOpacity(primary, 0.2))));
    column->addWidget(badge, 0, Qt::AlignCenter);
    auto* title = new QLabel(t().inviteMember(), this);
    QFont f = title->font();
    f.setBold(true);
    // Scaled from the label's own font, so 10 points become 13 and the title follows the
    // application's font size.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    column->addWidget(title, 0, Qt::AlignCenter);
    auto* hint =
        new QLabel(QStringLiteral("Enter the email address of the person you want to invite."), this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto* label = new QLabel(t().email(), this);
    column->addWidget(label);
    _address->setObjectName(QStringLiteral("inviteAddress"));
    // The field is read by the label above it.
    label->setBuddy(_address);
    _address->setAccessibleName(t().email());
    _address->setMinimumHeight(36);
    // An address is one line of text, held where a member's e-mail is.
    InputCap::limit(_address, TextCaps::madeCap(u"email"));
    // Stored as a property because setError builds the border style later, when the palette read
    // in this constructor is gone.
    _address->setProperty("errorBorder", cssColor(error));
    column->addWidget(_address);
    _error->setObjectName(QStringLiteral("inviteError"));
    // The message can contain the server's answer. Plain text stops QLabel from detecting markup
    // in it and rendering it as rich text.
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;")
                              .arg(cssColor(readableOn({QWidget::palette().color(QPalette::Window),
                                                        QWidget::palette().color(QPalette::Base)},
                                                       error))));
    _error->hide();
    column->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // A range from 0 to 0 makes QProgressBar show a moving busy indicator, which fits a wait of
    // unknown length.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedSize(40, 6);
    _progress->hide();
    buttons->addWidget(_progress);
    _cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(_cancel);
    _invite->setObjectName(QStringLiteral("invite"));
    // The markers are filled by number, not by their place in the text: %2, the disabled
    // background, is the second argument although it stands last.
    _invite->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 8px; "
                       "padding: 6px 18px; } QPushButton:disabled { background: %2; }")
            .arg(cssColor(primary), cssColor(withOpacity(primary, 0.5)), cssColor(textOnTint(primary))));
    // Only the send button sends: Return in the field does not submit.
    _invite->setAutoDefault(false);
    // Push buttons inside a dialog are auto-default unless told otherwise, so Cancel needs this
    // too, or Return could press it.
    _cancel->setAutoDefault(false);
    buttons->addWidget(_invite);
    column->addLayout(buttons);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_invite, &QPushButton::clicked, this, &InviteDialog::invite);
    // Return sends nothing, but says at once what is wrong with the address, as Invite would.
    connect(_address, &QLineEdit::returnPressed, this, [this] {
        // An address that passes yields an empty string, which clears an earlier message. While an
        // invitation is running the message is left alone.
        if (!_busy)
            setError(MemberRules::inviteAddressError(_address->text().trimmed()).value_or(QString()));
    });
}

// isVisibleTo ignores whether the dialog itself is on screen, so the message is also found before
// the dialog is shown; isVisible would be false then.
QString InviteDialog::errorText() const {
    return _error->isVisibleTo(this) ? _error->text() : QString();
}

// Empty text undoes everything a message sets: the label is hidden, and the field loses its
// description and its border.
void InviteDialog::setError(const QString& text) {
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
    // The message belongs to the field: a screen reader hears it as the field's description as
    // it changes, and with the field, which takes the focus back to be corrected.
    _address->setAccessibleDescription(text);
    // The focus moves only in the active window, so an answer that arrives while the user works
    // elsewhere does not shift it. A disabled field cannot take it either.
    if (!text.isEmpty() && _address->isEnabled() && isActiveWindow())
        _address->setFocus(Qt::OtherFocusReason);
    _address->setStyleSheet(text.isEmpty()
                                ? QString()
                                : QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; }")
                                      .arg(_address->property("errorBorder").toString()));
}

// The flag is kept beside the disabled widgets because invite() and the Return handler test it
// themselves.
void InviteDialog::setBusy(bool busy) {
    _busy = busy;
    _address->setEnabled(!busy);
    _cancel->setEnabled(!busy);
    _invite->setEnabled(!busy);
    _progress->setVisible(busy);
}

void InviteDialog::invite() {
    if (_busy)
        return;
    // The trimmed text is what gets checked, sent and shown in the confirmation.
    const QString address = _address->text().trimmed();
    if (const std::optional<QString> refused = MemberRules::inviteAddressError(address)) {
        setError(*refused);
        return;
    }
    // The lock has to come before the spawn. A QCoro task runs at once up to its first wait, so an
    // unlisted workspace can fail and unlock the dialog before spawn returns; locking afterwards
    // would leave it disabled.
    setBusy(true);
    setError(QString());
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would end with the temporary lambda object, before the
    // coroutine resumes.
    spawn(
        [](QPointer<InviteDialog> self, WorkspaceNotifier* workspaces, SyncService* sync,
           MembersNotifier* members, QString workspaceId,
           QString address) -> QCoro::Task<> {
            QString failure;
            try {
                std::optional<QString> serverId;
                // Separates a workspace missing from the list, which is an error, from one that is
                // there without a server id, which a sync may still cure.
                bool listed = false;
                for (const WorkspaceModel& w : workspaces->state()) {
                    if (w.id == workspaceId) {
                        listed = true;
                        serverId = w.serverId;
                    }
                }
                if (!listed)
                    throw std::runtime_error("Workspace not found");
                if (!serverId || serverId->isEmpty()) {
                    // This cycle is awaited, because the invitation cannot be sent without the
                    // server id that it may store.
                    co_await sync->syncNow();
                    // The cycle stores the server id before the list reloads, so the store has
                    // the newest answer.
                    const std::optional<WorkspaceModel> stored =
                        co_await workspaces->fetchWorkspace(workspaceId);
                    if (!stored)
                        throw std::runtime_error("Workspace not found");
                    serverId = stored->serverId;
                }
                if (!serverId || serverId->isEmpty())
                    throw std::runtime_error("Workspace could not be synced. Please try again.");
                // Problems come back as exceptions, so returning normally means that the success
                // path below may run.
                co_await members->inviteMember(address, *serverId, workspaceId);
            } catch (const std::exception& e) {
                // A workspace still without a server id, for example, ends as "Exception:
                // Workspace could not be synced. Please try again."
                failure = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
            }
            // The dialog may have been destroyed during one of the waits. The pointer is null
            // then, and the result is dropped without touching a widget.
            if (!self)
                co_return;
            // Unlocked before the message is set, so that the field is enabled again when setError
            // wants to give it the focus.
            self->setBusy(false);
            if (!failure.isEmpty()) {
                self->setError(failure);
                co_return;
            }
            // The snack bar goes to the parent, which stays when accept() closes the dialog; only
            // a dialog without a parent hosts it itself.
            QWidget* host = self->parentWidget() ? self->parentWidget() : self.data();
            const QColor success = currentViewPalette(self->_registry)
                                       .color(QStringLiteral("color-success"), QColor(0x4C, 0xAF, 0x50));
            SnackBar::show(host, t().invitationSent(address), success);
            self->accept();
        }(QPointer<InviteDialog>(this), _registry.read(workspaceListProvider),
                            _registry.read(syncServiceProvider), _registry.read(workspaceMembersProvider),
                            _workspaceId, address),
        QStringLiteral("InviteDialog.invite"));
}
