/*
 * Shows one row for each entry of the language table and marks the current one. A click or key
 * press on a row ends in chooseLanguage; the rows are not changed there, but when the code holder
 * reports its change and refresh runs over all of them. Palette, theme and language changes lead
 * to the same refresh, so a row's look is worked out in one place. The page takes the window title
 * only after it has first been shown.
 */
#include "features/settings/screens/language_page.h"

#include "core/managers/icon_style_manager.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/settings/providers/language_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kTick = QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg");
} // namespace

LanguageRow::LanguageRow(Registry& registry, const QString& code, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , _registry(registry)
    , _code(code)
    , _plainName(name)
    , _name(new PlainTextLabel(this))
    , _row(new QHBoxLayout(this)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    // One language of the list is the chosen one, and a screen reader says which.
    AccessibleControls::setRole(this, QAccessible::RadioButton);
    // Keys go through click(), so they emit the same clicked signal as the mouse and the page
    // needs only one connection.
    KeyActivation::install(this, [this] { click(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets the mouse through to the row, which has to receive clicks on the name itself.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    _row->setContentsMargins(20, 0, 20, 0);
    _row->addWidget(_name, 1);
}

// The fixed vertical policy makes 56 the actual height of a row. The width of 200 is only a wish,
// as the row expands to the width of the list.
QSize LanguageRow::sizeHint() const {
    return QSize(200, 56);
}

void LanguageRow::refresh(bool current, const QColor& textColor, const QColor& successColor,
                          const QColor& ground) {
    _current = current;
    AccessibleControls::setChosen(this, current);
    // Each name in its own script, but every row aligned the way the interface reads, whatever
    // the direction of the name's first letter.
    const bool rightToLeft = ::isRightToLeft(LocaleSettings::current().resolvedLocale());
    // The invisible mark in front sets the direction of the whole text: in an English interface
    // "فارسی" starts with U+200E and lines up with the other names, and in an Arabic one "Deutsch"
    // starts with U+200F. It is added to _plainName each time, so marks do not pile up over
    // repeated refreshes.
    _name->setText(QChar(rightToLeft ? 0x200F : 0x200E) + _plainName);
    QFont font = _name->font();
    font.setPixelSize(16);
    font.setWeight(current ? QFont::Bold : QFont::Normal);
    _name->setFont(font);
    // A style sheet colour holds also under the application's style sheet.
    _name->setStyleSheet(
        QStringLiteral("color: %1;").arg(readableOn(ground, textColor).name(QColor::HexArgb)));
    _textColor = textColor;
    if (current) {
        // The tick reads on the page and on its own disc.
        const ColorOverrides overrides = chosenMarkColors(ground, successColor);
        // The tick exists only on the chosen row. While the row stays chosen, a refresh just
        // recolours it.
        if (!_tick) {
            _tick = new ThemedSvgIcon(_registry, kTick, 24.0, overrides, std::nullopt, this);
            _tick->setAttribute(Qt::WA_TransparentForMouseEvents);
            _row->addWidget(_tick);
        } else {
            _tick->setColorOverrides(overrides);
        }
    } else if (_tick) {
        // Deletion is deferred, so the icon is still valid when the layout lets go of it. The
        // pointer must be cleared, because the next time this row is chosen a null pointer is what
        // makes a new tick.
        _tick->deleteLater();
        _row->removeWidget(_tick);
        _tick = nullptr;
    }
    update();
}

void LanguageRow::paintEvent(QPaintEvent*) {
    // At rest the row paints nothing and the page shows through; the name and the tick are child
    // widgets that paint themselves.
    if (!underMouse() && !isDown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor hover = _textColor;
    hover.setAlphaF(isDown() ? 0.12f : 0.06f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    // Inset by 8 at the sides and 2 above and below: a row of 200 by 56 gets a highlight of 184 by
    // 52.
    painter.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 10, 10);
}

LanguagePage::LanguagePage(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("languageList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(8, 4, 8, 16);
    column->setSpacing(2);
    for (const LanguageEntry& entry : languageTable()) {
        auto* row = new LanguageRow(registry, entry.code, entry.name, list);
        // The code is copied into the closure, so the connection does not depend on the loop's
        // reference.
        connect(row, &QAbstractButton::clicked, this, [this, code = entry.code] { choose(code); });
        column->addWidget(row);
        _rows << row;
    }
    column->addStretch();
    scroll->setWidget(list);
    auto* outer = new QVBoxLayout(this);
    // The list scrolls below the back button, never under it.
    outer->setContentsMargins(0, RoundBackButton::kClearance, 0, 0);
    outer->addWidget(scroll);

    auto* back = new RoundBackButton(this);
    back->pinToStart(12, 12);
    _back = back;
    connect(_back, &QAbstractButton::clicked, this, [this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pop();
    });

    // Each of these sources feeds something refresh reads: the code decides which row is marked,
    // the palettes give the text and tick colours, and the theme data gives the ground they must
    // be readable on.
    connect(registry.read(currentLanguageCodeProvider), &HolderBase::changed, this, &LanguagePage::refresh);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &LanguagePage::refresh);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &LanguagePage::refresh);
    connect(registry.read(themeDataProvider), &HolderBase::changed, this, &LanguagePage::refresh);
    bindRetranslate(this, [this] { refresh(); });
}

void LanguagePage::choose(const QString& code) {
    chooseLanguage(_registry, code);
}

void LanguagePage::refresh() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const QColor success = palette.color(QStringLiteral("color-success"), QColor(Qt::green));
    const QString code = _registry.read(currentLanguageCodeProvider)->state();
    // The rows lie on the page itself.
    const QColor ground = _registry.read(themeDataProvider)->state().palette.color(QPalette::Window);
    // Every row is refreshed, not just the new choice, because the row chosen before has to lose
    // its bold name and its tick.
    for (LanguageRow* row : std::as_const(_rows))
        row->refresh(row->code() == code, text, success, ground);
    setTitle();
}

void LanguagePage::setTitle() {
    // Only once the page is on screen: a page built in the background must not take the title.
    if (_shown)
        _registry.read(titleBarProvider)->set(t().languages());
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    if (auto* list = findChild<QScrollArea*>(QStringLiteral("languageList")))
        list->setAccessibleName(t().languages());
}

void LanguagePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_shown) {
        // The flag is set only when the event loop runs again, so a refresh before that leaves the
        // title alone. With the page as context, the call is dropped if the page is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            _shown = true;
            setTitle();
        });
    }
}
