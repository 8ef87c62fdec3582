/*
 * Shows the signed-in user as a tile with an avatar, a name and an e-mail line, and opens the
 * account page on a tap. The texts have one path: both a change of the auth state and a change of
 * language run refreshTexts, which reads the current state and fills the avatar, the labels and
 * the accessible texts. Colours come separately through setColors; until it is called the labels
 * and the chevron are black.
 */
#include "features/settings/widgets/user_account_options.h"

#include "core/providers/theme_provider.h"
#include "core/router/navigation_rules.h"
#include "core/router/route_location.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

AccountAvatar::AccountAvatar(int diameter, int letterPixelSize, QWidget* parent)
    : QWidget(parent)
    , _diameter(diameter)
    , _letterSize(letterPixelSize)
    , _letter(QStringLiteral("U")) {
    setObjectName(QStringLiteral("accountAvatar"));
    setFixedSize(diameter, diameter);
}

// Only stores the letter and asks for a repaint; paintEvent draws it later.
void AccountAvatar::setLetter(const QString& letter) {
    _letter = letter;
    update();
}

QString AccountAvatar::letterFor(const std::optional<QString>& username) {
    return NavigationRules::avatarLetter(username, QLatin1Char('U'));
}

void AccountAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor disc(0xFF5B4EE8);
    p.setBrush(disc);
    p.drawEllipse(QRectF(rect()));
    QFont font = p.font();
    font.setPixelSize(_letterSize);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    // The letter is drawn after the disc, since the painter had no pen while filling the circle.
    // White is the wanted colour, passed through readableOn against the disc.
    p.setPen(readableOn(disc, Qt::white));
    p.drawText(rect(), Qt::AlignCenter, _letter);
}

UserAccountOptions::UserAccountOptions(Registry& registry, QWidget* parent)
    : RoundedPanel(parent)
    , _registry(registry)
    , _avatar(new AccountAvatar(44, 18, this))
    , _title(styledLabel(QString(), 16, 500, Qt::black, this))
    , _subtitle(styledLabel(QString(), 13, 400, Qt::black, this))
    , _chevron(new GlyphIcon(GlyphIcon::Glyph::Chevron, Qt::black, 20, this)) {
    setObjectName(QStringLiteral("userAccountOptions"));
    setRadius(14);
    setRaised(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 14);
    row->setSpacing(14);
    row->addWidget(_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title->setObjectName(QStringLiteral("accountTitle"));
    _subtitle->setObjectName(QStringLiteral("accountSubtitle"));
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(_chevron);
    setOnTap([this] {
        // The navigator is looked up at the moment of the tap, not at construction, and without
        // one the tap does nothing.
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->push(routeLocation(RouteId::SettingsAccount));
    });
    // The tile is the receiver, so Qt drops the connection when the tile is destroyed and
    // refreshTexts is not called on a dead object.
    connect(registry.read(authProvider), &HolderBase::changed, this, &UserAccountOptions::refreshTexts);
    bindRetranslate(this, [this] { refreshTexts(); });
}

// The title takes the text colour as given, while the subtitle and chevron use it at 70% opacity,
// adjusted for reading. The page colour comes from the current view palette, with the widget's
// window colour as the fallback.
void UserAccountOptions::setColors(const QColor& card, const QColor& text) {
    setFill(card);
    setLabelColor(_title, text);
    // The softer subtitle and chevron stay readable on the card as it shows over the page.
    const QColor page = currentViewPalette(_registry).color(QStringLiteral("color-primary-700"),
                                                            palette().color(QPalette::Window));
    const QColor shown = shownOver(page);
    setLabelColor(_subtitle, readableOn(shown, withOpacity(text, 0.7)));
    _chevron->setColor(readableOn(shown, withOpacity(text, 0.7)));
}

QString UserAccountOptions::titleText() const {
    return _title->text();
}

QString UserAccountOptions::subtitleText() const {
    return _subtitle->text();
}

void UserAccountOptions::refreshTexts() {
    const Translations& t = ::t();
    const AuthState& user = _registry.read(authProvider)->state();
    _avatar->setLetter(AccountAvatar::letterFor(user.username));
    // One line, cut with an ellipsis when the name is too long.
    const QString title = user.username.value_or(t.userName());
    // The label gets at most 480 pixels of text, measured in its own font. The tooltip and the
    // accessible description keep the full name, so nothing is lost when it is cut.
    _title->setText(_title->fontMetrics().elidedText(title, Qt::ElideRight, 480));
    _title->setToolTip(title);
    // The fallback text appears only when the e-mail is absent; one that is present but empty is
    // shown empty.
    _subtitle->setText(user.email.value_or(t.viewYourAccount()));
    setAccessibleName(t.yourAccount());
    setAccessibleDescription(title + QLatin1Char('\n') + _subtitle->text());
}
