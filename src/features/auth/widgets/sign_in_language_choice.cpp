#include "features/auth/widgets/sign_in_language_choice.h"

#include "features/auth/widgets/account_frame.h"
#include "features/settings/providers/language_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QComboBox>
#include <QHBoxLayout>

SignInLanguageChoice::SignInLanguageChoice(Registry& registry, AccountFrame* frame, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_frame(frame)
    , m_list(new QComboBox) {
    // In the palette's text colour, like the card's title.
    auto* globe = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-global.svg"), 20.0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    row->addWidget(globe);
    row->addWidget(m_list);
    row->addStretch();
    m_list->setCursor(Qt::PointingHandCursor);
    for (const LanguageEntry& entry : languageTable())
        m_list->addItem(entry.name, entry.code);

    LanguageCodeHolder* current = registry.read(currentLanguageCodeProvider);
    connect(current, &HolderBase::changed, this, &SignInLanguageChoice::showCurrent);
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        const QString code = m_list->itemData(index).toString();
        if (code != m_registry.read(currentLanguageCodeProvider)->state())
            chooseLanguage(m_registry, code);
    });
    connect(m_frame, &AccountFrame::paletteChanged, this, &SignInLanguageChoice::applyColors);
    bindRetranslate(this, [this] {
        m_list->setAccessibleName(contextTexts().languageSelect());
        m_list->setToolTip(contextTexts().languageSelect());
    });
    showCurrent();
    applyColors();
}

void SignInLanguageChoice::showCurrent() {
    const int index = m_list->findData(m_registry.read(currentLanguageCodeProvider)->state());
    m_list->setCurrentIndex(index < 0 ? 0 : index);
}

void SignInLanguageChoice::applyColors() {
    const QColor field = m_frame->fieldColor();
    const QColor text = m_frame->textColor();
    // The closed list looks like the card's other fields; the open one keeps the application's
    // own list style.
    m_list->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: none;"
                                         " border-radius: 8px; padding: 6px 12px; min-height: 24px; }")
                              .arg(field.name(QColor::HexArgb), text.name(QColor::HexArgb)));
}
