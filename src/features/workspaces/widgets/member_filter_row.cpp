#include "features/workspaces/widgets/member_filter_row.h"

#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "core/router/navigation_rules.h"
#include "core/utils/color_utils.h"
#include "features/workspaces/providers/members_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/tab_chain.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

MemberFilterRow::MemberFilterRow(Registry& registry, const QString& workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(workspaceId)
    , _progress(nullptr)
    , _strip(nullptr)
    , _chips(nullptr)
    , _all(nullptr) {
    setObjectName(QStringLiteral("MemberFilterRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    auto* progress = new QProgressBar(this);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumSize(80, 6);
    _progress = progress;
    column->addWidget(progress, 0, Qt::AlignCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(44);
    scroll->setObjectName(QStringLiteral("memberStrip"));
    // The chips take the focus: the strip is no nameless stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* strip = new QWidget;
    _chips = new QHBoxLayout(strip);
    _chips->setContentsMargins(12, 0, 12, 0);
    _chips->setSpacing(6);
    scroll->setWidget(strip);
    _strip = scroll;
    column->addWidget(scroll);
    _chips->addStretch(1);
    _all = chipFor(std::nullopt);

    connect(registry.read(workspaceMembersProvider), &HolderBase::changed, this, &MemberFilterRow::rebuild);
    connect(registry.read(selectedUserIdProvider), &HolderBase::changed, this, &MemberFilterRow::rebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &MemberFilterRow::rebuild);
    bindRetranslate(this, [this] { rebuild(); });
}

void MemberFilterRow::rebuild() {
    const MembersState& state = _registry.read(workspaceMembersProvider)->state();
    const QList<WorkspaceMemberModel> members = state.membersOf(_workspaceId);
    SelectedUserIdHolder* filter = _registry.read(selectedUserIdProvider);

    // The filter of another workspace must not silently narrow every list of this one.
    if (!state.isLoading && state.membersByWorkspace.contains(_workspaceId)) {
        const std::optional<QString> kept = MemberRules::filterForMembers(filter->state(), members);
        if (kept != filter->state()) {
            filter->set(kept);
            return; // the change rebuilds the row
        }
    }

    _progress->setVisible(state.isLoading && members.isEmpty());
    _strip->setVisible(!members.isEmpty());
    setVisible(!members.isEmpty() || state.isLoading);

    // The chips of members who left go; the others stay, with the focus where it is.
    QSet<QString> present;
    for (const WorkspaceMemberModel& m : members)
        present.insert(m.userId);
    for (auto it = _memberChips.begin(); it != _memberChips.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        _chips->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = _memberChips.erase(it);
    }

    const ThemePalette palette = currentViewPalette(_registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor text =
        palette.color(QStringLiteral("color-text-primary"), this->palette().color(QPalette::WindowText));
    const QString chosenStyle =
        QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; border: none; "
                       "border-radius: 14px; padding: 4px 12px; }")
            .arg(cssColor(primary), cssColor(textOnTint(primary)));
    const QString plainStyle =
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                       "border-radius: 14px; padding: 4px 12px; }")
            .arg(cssColor(readableOn(this->palette().color(QPalette::Window), withOpacity(text, 0.7),
                                     smallTextRatio)),
                 cssColor(withOpacity(text, 0.25)));
    const std::optional<QString> current = filter->state();
    const auto show = [&](QPushButton* chip, const QString& label, bool selected) {
        chip->setText(label);
        // Set without a toggle: only the user's choice chooses.
        const QSignalBlocker quiet(chip);
        chip->setChecked(selected);
        const QString& style = selected ? chosenStyle : plainStyle;
        if (chip->styleSheet() != style)
            chip->setStyleSheet(style);
    };
    show(_all, t().filterAll(), !current.has_value());
    // Members' chips follow "All" in the members' order, on screen and in the Tab order.
    QList<QWidget*> order;
    bool moved = false;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const WorkspaceMemberModel& m = members.at(i);
        // The avatar letter leads the name; the name is shown as plain text by the button.
        QString label =
            NavigationRules::avatarLetter(m.userName, QLatin1Char('?')) + QStringLiteral("  ") + m.userName;
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QPushButton* chip = _memberChips.value(m.userId);
        if (!chip) {
            chip = chipFor(m.userId);
            _memberChips.insert(m.userId, chip);
        }
        show(chip, label, current == m.userId);
        const int slot = int(i) + 1;
        if (_chips->indexOf(chip) != slot) {
            _chips->removeWidget(chip);
            _chips->insertWidget(slot, chip);
            moved = true;
        }
        chip->show();
        order << chip;
    }
    if (moved)
        chainTabOrder(_all, order);
}

QPushButton* MemberFilterRow::chipFor(const std::optional<QString>& userId) {
    auto* chip = new QPushButton(_chips->parentWidget());
    chip->setObjectName(QStringLiteral("filterChip"));
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // Follows the chip's state rather than its clicks, so that a screen reader's toggle (which
    // flips the chip without a click) chooses too; the choice is made once the signal is over.
    connect(chip, &QPushButton::toggled, this, [this, userId] {
        QMetaObject::invokeMethod(
            this, [this, userId] { choose(userId); }, Qt::QueuedConnection);
    });
    if (!userId)
        _chips->insertWidget(0, chip);
    return chip;
}

void MemberFilterRow::choose(const std::optional<QString>& userId) {
    SelectedUserIdHolder* filter = _registry.read(selectedUserIdProvider);
    // The member chosen, flipped again, goes back to "All".
    const std::optional<QString> wanted = filter->state() == userId ? std::nullopt : userId;
    // "All" flipped while chosen changes nothing: the row shows the choice again.
    if (filter->state() == wanted)
        rebuild();
    else
        filter->set(wanted);
}

QList<QPushButton*> MemberFilterRow::chips() const {
    QList<QPushButton*> out;
    for (int i = 0; i < _chips->count(); ++i) {
        if (auto* b = qobject_cast<QPushButton*>(_chips->itemAt(i)->widget()))
            out << b;
    }
    return out;
}

bool MemberFilterRow::isShowingProgress() const {
    return _progress->isVisibleTo(this);
}
