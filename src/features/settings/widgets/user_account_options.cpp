#include "features/settings/widgets/user_account_options.h"

#include "core/router/navigation_rules.h"
#include "core/router/route_location.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

AccountAvatar::AccountAvatar(int diameter, int letterPixelSize, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_letterSize(letterPixelSize)
    , m_letter(QStringLiteral("U")) {
    setObjectName(QStringLiteral("accountAvatar"));
    setFixedSize(diameter, diameter);
}

void AccountAvatar::setLetter(const QString& letter) {
    m_letter = letter;
    update();
}

QString AccountAvatar::letterFor(const std::optional<QString>& username) {
    return NavigationRules::avatarLetter(username, QLatin1Char('U'));
}

void AccountAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF5B4EE8));
    p.drawEllipse(QRectF(rect()));
    QFont font = p.font();
    font.setPixelSize(m_letterSize);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}

UserAccountOptions::UserAccountOptions(Registry& registry, QWidget* parent)
    : RoundedPanel(parent)
    , m_registry(registry)
    , m_avatar(new AccountAvatar(44, 18, this))
    , m_title(styledLabel(QString(), 16, 500, Qt::black, this))
    , m_subtitle(styledLabel(QString(), 13, 400, Qt::black, this))
    , m_chevron(new GlyphIcon(GlyphIcon::Glyph::Chevron, Qt::black, 20, this)) {
    setObjectName(QStringLiteral("userAccountOptions"));
    setRadius(14);
    setRaised(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 14);
    row->setSpacing(14);
    row->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("accountTitle"));
    m_subtitle->setObjectName(QStringLiteral("accountSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(m_chevron);
    setOnTap([this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->push(routeLocation(RouteId::SettingsAccount));
    });
    connect(registry.read(authProvider), &HolderBase::changed, this, &UserAccountOptions::refreshTexts);
    bindRetranslate(this, [this] { refreshTexts(); });
}

void UserAccountOptions::setColors(const QColor& card, const QColor& text) {
    setFill(card);
    setLabelColor(m_title, text);
    QColor faint = text;
    faint.setAlphaF(0.7f);
    setLabelColor(m_subtitle, faint);
    faint.setAlphaF(0.5f);
    m_chevron->setColor(faint);
}

QString UserAccountOptions::titleText() const {
    return m_title->text();
}

QString UserAccountOptions::subtitleText() const {
    return m_subtitle->text();
}

void UserAccountOptions::refreshTexts() {
    const Translations& t = ::t();
    const AuthState& user = m_registry.read(authProvider)->state();
    m_avatar->setLetter(AccountAvatar::letterFor(user.username));
    // One line, cut with an ellipsis when the name is too long.
    const QString title = user.username.value_or(t.userName());
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, 480));
    m_title->setToolTip(title);
    m_subtitle->setText(user.email.value_or(t.viewYourAccount()));
    setAccessibleName(t.yourAccount());
    setAccessibleDescription(title + QLatin1Char('\n') + m_subtitle->text());
}
