/*
 * Builds the account page once and afterwards only refills it: refreshUser writes the texts and
 * the avatar letter from the auth state, refreshColors takes the label colours from the palette.
 * Changes of the user, the palette or the language arrive as signals and lead to one of these two.
 * Sign-out runs as a separate task that can outlive the page; while signOutRunning is true,
 * refreshUser leaves the button alone so that its progress text stays.
 */
#include "features/settings/screens/account_page.h"

#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/settings/widgets/sign_out.h"
#include "features/settings/widgets/user_account_options.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/rail_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kSignOutWidth = 280;
}

AccountPage::AccountPage(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _back(new RoundBackButton(this))
    , _avatar(new AccountAvatar(100, 40, this))
    , _name(styledLabel(QString(), 26, 700, Qt::black, this))
    , _email(styledLabel(QString(), 16, 400, Qt::black, this))
    , _signOut(new QPushButton(this)) {
    setObjectName(QStringLiteral("AccountPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("accountTopBar"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 8, 10, 8);
    // The button was created as a child of the page in the initialiser list, before the bar
    // existed, and moves into the bar here.
    _back->setParent(bar);
    _back->setObjectName(QStringLiteral("accountBack"));
    _back->setCursor(Qt::PointingHandCursor);
    barRow->addWidget(_back);
    barRow->addStretch(1);
    column->addWidget(bar);
    connect(_back, &QAbstractButton::clicked, this, &AccountPage::goBack);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    scroll->setAccessibleName(t().account());
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("accountBody"));
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(0);
    // This stretch and the one after the button share the spare height, which centres the content
    // in a tall window. In a low window both shrink to nothing and the page scrolls.
    content->addStretch(1);
    content->addWidget(_avatar, 0, Qt::AlignHCenter);
    content->addSpacing(20);
    _name->setObjectName(QStringLiteral("accountName"));
    _name->setAlignment(Qt::AlignHCenter);
    _name->setWordWrap(true);
    content->addWidget(_name);
    content->addSpacing(6);
    _email->setObjectName(QStringLiteral("accountEmail"));
    _email->setAlignment(Qt::AlignHCenter);
    _email->setWordWrap(true);
    _email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(_email);
    content->addSpacing(40);
    _signOut->setObjectName(QStringLiteral("accountSignOut"));
    _signOut->setFixedSize(kSignOutWidth, 48);
    _signOut->setCursor(Qt::PointingHandCursor);
    // Icon and label are laid out by hand: the style sheet's own placement of an icon beside
    // the text breaks in right-to-left languages.
    auto* signOutRow = new QHBoxLayout(_signOut);
    signOutRow->setContentsMargins(16, 0, 16, 0);
    signOutRow->setSpacing(8);
    auto* signOutIcon = new QLabel(_signOut);
    // White on the red in each of its states.
    const QColor onRed =
        readableOn({QColor(0xD3, 0x2F, 0x2F), QColor(0xC6, 0x28, 0x28), QColor(0xB7, 0x1C, 0x1C)}, Qt::white);
    signOutIcon->setPixmap(RailGlyphs::icon(RailGlyphs::Glyph::SignOut, onRed).pixmap(QSize(20, 20)));
    // Created here and not in the initialiser list because it is a child of the button. It must
    // exist before refreshUser or setSignOutText runs, since both write to it.
    _signOutText = styledLabel(QString(), 16, 600, onRed, _signOut);
    _signOutText->setStyleSheet(cssTextColorRule(onRed));
    // Without this the icon and the text would take the mouse events over them, and the button
    // would miss clicks on its own label.
    for (QWidget* part : {static_cast<QWidget*>(signOutIcon), static_cast<QWidget*>(_signOutText)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    signOutRow->addStretch(1);
    signOutRow->addWidget(signOutIcon);
    signOutRow->addWidget(_signOutText);
    signOutRow->addStretch(1);
    // The normal, hover and pressed backgrounds are the same three reds that readableOn gets
    // above: QColor(0xC6, 0x28, 0x28) is the hover colour #c62828, for example. Change them in
    // both places, or the text colour is worked out for the wrong ground.
    _signOut->setStyleSheet(
        // A red deep enough for white text (the lighter #e53935 gives it 4.2:1).
        QStringLiteral("QPushButton { background: #d32f2f; color: white; border: none; border-radius: 12px;"
                       "}"
                       "QPushButton:hover { background: #c62828; }"
                       "QPushButton:pressed { background: #b71c1c; }"
                       "QPushButton:focus { border: 2px solid rgba(255, 255, 255, 0.8); }"
                       "QPushButton:disabled { background: rgba(229, 57, 53, 0.6); }"));
    content->addWidget(_signOut, 0, Qt::AlignHCenter);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    connect(_signOut, &QPushButton::clicked, this, &AccountPage::startSignOut);

    connect(registry.read(authProvider), &HolderBase::changed, this, &AccountPage::refreshUser);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &AccountPage::refreshColors);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &AccountPage::refreshColors);
    // A language change may reach the page while it is hidden, and then it must not replace the
    // title of the page on screen. showEvent sets the title when this page appears.
    bindRetranslate(this, [this] {
        refreshUser();
        if (isVisible())
            _registry.read(titleBarProvider)->set(t().account());
    });
    refreshColors();
}

QString AccountPage::nameText() const {
    return _name->text();
}

QString AccountPage::emailText() const {
    return _email->text();
}

QString AccountPage::signOutText() const {
    return _signOutText->text();
}

// The button has no text of its own, only a child label, so its accessible name has to be set
// together with the label or a screen reader would announce an outdated state.
void AccountPage::setSignOutText(const QString& text) {
    _signOutText->setText(text);
    _signOut->setAccessibleName(text);
}

void AccountPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The application's style sheet polishes the labels again when the page is mounted, which
    // drops colours set before.
    refreshColors();
    // Waits for the next turn of the event loop, so the title is set after the show event is done.
    // With the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { _registry.read(titleBarProvider)->set(t().account()); });
}

void AccountPage::refreshUser() {
    const AuthState& user = _registry.read(authProvider)->state();
    _avatar->setLetter(AccountAvatar::letterFor(user.username));
    _name->setText(user.username.value_or(QStringLiteral("User")));
    _email->setText(user.email.value_or(QStringLiteral("No email")));
    // A change of user or language during a sign-out must not enable the button or replace its
    // progress text.
    if (!signOutRunning()) {
        _signOut->setEnabled(true);
        setSignOutText(t().logout());
    }
}

void AccountPage::refreshColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    setLabelColor(_name, text);
    // The softer e-mail line stays readable on the page under it.
    const QColor page = palette.color(QStringLiteral("color-primary-700"), Qt::white);
    setLabelColor(_email, readableOn(page, withOpacity(text, 0.65)));
}

void AccountPage::goBack() {
    if (RootNavigator* navigator = RootNavigator::of(this))
        NavigatorSteps::popOr(navigator, RoutePaths::settings);
}

void AccountPage::startSignOut() {
    if (signOutRunning())
        return;
    // The sync before signing out may take a while; the button says so meanwhile.
    _signOut->setEnabled(false);
    setSignOutText(t().syncing());
    const QPointer<AccountPage> self(this);
    // The lambda captures nothing on purpose: its closure is gone when startSignOut returns, while
    // the coroutine goes on. Parameters live in the coroutine's own frame, so the page pointer
    // stays valid to test. The registry is only referenced and has to outlive the task.
    auto finish = [](Registry& registry, QPointer<AccountPage> page) -> QCoro::Task<> {
        const QPointer<QWidget> asker(page.data());
        const bool signedOut = co_await signOut(registry, asker);
        // After a sign-out that did not happen, refreshUser brings back the button and its label.
        // It does so only if signOutRunning is false by then. A page closed in the meantime is
        // left out.
        if (page && !signedOut)
            page->refreshUser();
    };
    spawn(finish(_registry, self), QStringLiteral("AccountPage.signOut"));
}
