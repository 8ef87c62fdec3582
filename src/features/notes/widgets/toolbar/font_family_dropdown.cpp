#include "features/notes/widgets/toolbar/font_family_dropdown.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QComboBox>
#include <QHBoxLayout>

const QStringList& FontFamilyDropdown::families() {
    static const QStringList list{
        QStringLiteral("Roboto"),           QStringLiteral("Open Sans"),    QStringLiteral("Lato"),
        QStringLiteral("Montserrat"),       QStringLiteral("Poppins"),      QStringLiteral("Inter"),
        QStringLiteral("Nunito"),           QStringLiteral("Work Sans"),    QStringLiteral("Quicksand"),
        QStringLiteral("Playfair Display"), QStringLiteral("Merriweather"), QStringLiteral("DM Sans"),
        QStringLiteral("JetBrains Mono"),   QStringLiteral("Fira Code"),    QStringLiteral("Space Grotesk")};
    return list;
}

FontFamilyDropdown::FontFamilyDropdown(RichTextController* controller, const QColor& accent,
                                       const QColor& text, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_combo(new QComboBox(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    m_combo->setAccessibleName(t().tooltipFontFamily());
    m_combo->setToolTip(t().tooltipFontFamily());
    for (const QString& family : families()) {
        m_combo->addItem(family);
        QFont f = m_combo->font();
        f.setFamilies({family});
        m_combo->setItemData(m_combo->count() - 1, f, Qt::FontRole);
    }
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 6px 10px; min-width: 130px; }"
                       "QComboBox:focus { border: 2px solid %2; }")
            .arg(accent.name(), text.name()));
    m_combo->setCurrentText(_selectedFont);
    connect(m_combo, &QComboBox::activated, this, [this](int index) { choose(m_combo->itemText(index)); });
}

void FontFamilyDropdown::choose(const QString& family) {
    _selectedFont = family;
    m_combo->setCurrentText(family);
    if (m_controller)
        m_controller->formatSelection(QStringLiteral("font"), family);
}
