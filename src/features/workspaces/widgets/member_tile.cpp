/*
 * Builds one member's row in the constructor from the values it is given, and changes it
 * afterwards only through setBusy. The constructor first settles the tile's tint and the opaque
 * colour that tint gives over the page, then picks the text colours against that opaque colour.
 * Menu entries change nothing here: each forwards to a callback in Actions, and the caller reports
 * work in progress through setBusy. Texts, colours and the joined date are read once, so new
 * values need a new tile.
 */
#include "features/workspaces/widgets/member_tile.h"

#include "core/router/navigation_rules.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/tinted_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel* badge(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("badge"));
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 1px 6px; "
                                        "font-size: 11px; font-weight: 600;")
                             .arg(cssColor(color), cssColor(textOnTint(color))));
    return label;
}
} // namespace

MemberTile::MemberTile(const WorkspaceMemberModel& member, bool isMe, bool canManage, const QDateTime& now,
                       const QColor& primary, const QColor& text, Actions actions, QWidget* parent)
    : QFrame(parent)
    , _member(member) {
    setObjectName(QStringLiteral("memberTile"));
    const QColor red(0xD3, 0x2F, 0x2F);
    const QColor green(0x2E, 0x7D, 0x32);
    // The tile's tint as it shows over the page: what its texts are read on.
    const QColor page = palette().color(QPalette::Window);
    // A plain tile has a border and no fill, so its texts are read on the page colour itself.
    QColor ground = page;
    // The selector ties the frame to this object's name; without it the border and fill would also
    // reach the child labels.
    QString frame = QStringLiteral("#memberTile { border-radius: 12px; ");
    // A ban outranks being oneself for the tint, although such a row still gets both badges below.
    if (member.isBanned) {
        frame += QStringLiteral("background: %1; border: 1px solid %2; }")
                     .arg(cssColor(withOpacity(red, 0.08)), cssColor(red));
        // The same 0.08 as in the style above: the two must change together, or the texts are
        // matched to a ground that is not on screen.
        ground = blendColors(red, page, 0.08);
    } else if (isMe) {
        frame += QStringLiteral("background: %1; border: 1px solid %2; }")
                     .arg(cssColor(withOpacity(primary, 0.12)), cssColor(withOpacity(primary, 0.5)));
        // The primary colour's own alpha counts too: at alpha 0.5 the blend is 0.12 * 0.5 = 0.06.
        ground = blendColors(primary, page, 0.12 * primary.alphaF());
    } else {
        frame += QStringLiteral("border: 1px solid %1; }").arg(cssColor(withOpacity(text, 0.12)));
    }
    setStyleSheet(frame);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* avatar = new QLabel(NavigationRules::avatarLetter(member.userName, QLatin1Char('?')), this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    // The radius of 20 in the style is half of this side, which makes the square a circle.
    avatar->setFixedSize(40, 40);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; font-weight: bold;")
                              .arg(cssColor(member.isBanned ? QColor(Qt::gray) : primary),
                                   cssColor(textOnTint(member.isBanned ? QColor(Qt::gray) : primary))));
    row->addWidget(avatar);

    auto* column = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    // One line, however long the name: the row keeps the window's width, the badges stay beside it.
    auto* name = new ElidedLabel(member.userName, 1, this);
    name->keepToTextWidth();
    name->setObjectName(QStringLiteral("memberName"));
    QFont f = name->font();
    f.setBold(isMe);
    name->setFont(f);
    // The subtitle starts from this colour as well, so a ban greys both lines; readableOn then
    // fits each to the ground.
    const QColor nameColor = member.isBanned ? QColor(Qt::gray) : text;
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(readableOn(ground, nameColor))));
    titleRow->addWidget(name);
    if (isMe) {
        titleRow->addWidget(badge(t().you(), green, this));
        // Kept beside the label, in the order shown, so that badges() answers without searching
        // the widgets.
        _badges << t().you();
    }
    if (member.isBanned) {
        titleRow->addWidget(badge(t().banned(), red, this));
        _badges << t().banned();
    }
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* subtitle = new QLabel((member.isOwner() ? t().owner() : t().member()) + QStringLiteral(" • ") +
                                    MemberRules::joinedText(member.joinedAt, now),
                                this);
    subtitle->setObjectName(QStringLiteral("memberSubtitle"));
    subtitle->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(cssColor(readableOn(ground, withOpacity(nameColor, 0.65), smallTextRatio))));
    column->addWidget(subtitle);
    // The stretch gives the column all spare width and keeps the progress bar and the menu at the
    // row's end.
    row->addLayout(column, 1);

    _progress = new QProgressBar(this);
    // An empty range makes the bar a busy indicator with no percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedSize(36, 6);
    _progress->hide();
    row->addWidget(_progress);
    // Without the right to manage, _menu stays null, which menuButton() passes on and setBusy
    // checks for.
    if (canManage) {
        _menu = new QToolButton(this);
        _menu->setObjectName(QStringLiteral("memberMenu"));
        _menu->setText(QStringLiteral("⋮"));
        _menu->setPopupMode(QToolButton::InstantPopup);
        // Named by what it opens; the member it belongs to describes it.
        _menu->setAccessibleName(t().memberOptions());
        _menu->setAccessibleDescription(member.userName);
        auto* menu = new TintedMenu(_menu);
        QAction* role = menu->addAction(member.isOwner() ? t().makeMember() : t().makeOwner());
        role->setObjectName(QStringLiteral("changeRole"));
        // The callback is copied into the lambda because `actions` ends with the constructor.
        // Calling an empty std::function throws, so a manageable tile needs all three callbacks
        // set.
        connect(role, &QAction::triggered, this, [a = actions.changeRole] { a(); });
        QAction* ban = menu->addAction(member.isBanned ? t().unban() : t().ban());
        ban->setObjectName(QStringLiteral("toggleBan"));
        menu->setEntryColor(ban, member.isBanned ? green : red);
        connect(ban, &QAction::triggered, this, [a = actions.toggleBan] { a(); });
        QAction* remove = menu->addAction(t().remove());
        remove->setObjectName(QStringLiteral("remove"));
        menu->setEntryColor(remove, red);
        connect(remove, &QAction::triggered, this, [a = actions.remove] { a(); });
        _menu->setMenu(menu);
        row->addWidget(_menu);
    }
}

// Swaps the menu for the progress bar and back, so no second action can be picked from the row
// while one runs.
void MemberTile::setBusy(bool busy) {
    _busy = busy;
    _progress->setVisible(busy);
    if (_menu)
        _menu->setVisible(!busy);
}
