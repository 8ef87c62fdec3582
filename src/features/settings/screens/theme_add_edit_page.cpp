/*
 * Runs the form in which a custom theme is made or edited: a name, a dark flag and a colour for
 * each token, with a preview, a save button and, for an existing theme, a delete button. Whether
 * _theme holds a value decides between the two modes. The widgets write the user's choices to
 * _colors and _isDark, while the name stays in its line edit until save() hands everything to the
 * custom themes notifier. Each input is also registered with the base page under a key, and
 * values() describes a stored theme with the same keys, so the two have to be changed together.
 */
#include "features/settings/screens/theme_add_edit_page.h"

#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/widgets/theme/theme_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The initialisers after _theme read the member, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so _theme has to be declared ahead of
// _colors and _isDark.
ThemeAddEditPage::ThemeAddEditPage(Registry& registry, std::optional<CustomThemeModel> theme, QWidget* parent)
    : EditorPage(registry, QStringLiteral("ThemeAddEditPage"), QStringLiteral("custom_themes"), QString(),
                 parent)
    , _theme(std::move(theme))
    , _nameController(new QLineEdit)
    , _colors(_theme ? inEditorOrder(_theme->colors) : defaultCustomThemeColors())
    , _isDark(_theme ? _theme->isDark : false) {
    // Leaving hands the editor back to the theme page.
    setBackStep([this] {
        // Set before the signal goes out, so a save or delete still waiting sees that the user has
        // left and does not navigate a second time.
        _closed = true;
        Q_EMIT closed();
    });
    // Comes first because it makes the preview and fills the name field, which the lines below
    // rely on.
    showView(buildForm());

    // A child of the page and not of the scrolling form, so it floats over the form; resizeEvent()
    // gives it its place.
    _save = new QPushButton(t().save(), this);
    bindSaveShortcut(_save);
    const QColor brand(0x5B, 0x4E, 0xE8);
    const QColor onBrand = readableOn(brand, Qt::white);
    _save->setIcon(GlyphIcon::pixmap(GlyphIcon::Glyph::Save, onBrand, 18, devicePixelRatioF()));
    _save->setObjectName(QStringLiteral("saveTheme"));
    _save->setCursor(Qt::PointingHandCursor);
    // arg() goes by number and not by position: the brand colour fills %1, the background,
    // although %2 comes first in the text.
    _save->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none;"
                                        " border-radius: 16px; padding: 12px 22px; font-weight: 600; }"
                                        "QPushButton:disabled { background: #9e98e8; }")
                             .arg(brand.name(), onBrand.name()));
    connect(_save, &QPushButton::clicked, this,
            [this] { spawn(save(), QStringLiteral("ThemeAddEditPage")); });

    auto* back = new RoundBackButton(this);
    back->pinToStart(12, 12);
    useAsBackButton(back);
    _back = back;
    // The swatches are made empty, so this first call gives them their colours.
    refreshPreview();
    // The name takes the focus once the editor is on screen, so typing goes there.
    setFirstField(_nameController);
    // Only a stored theme has an id under which a record can be followed.
    if (_theme)
        setSyncedRecord(_theme->id);
    // Comes last, when all fields are registered and hold their starting values.
    finishLoading();
}

// Flattens a theme into texts by key. A dark theme "Dusk" with #102030 for color-primary-600
// becomes name = Dusk, is_dark = 1 and colors/color-primary-600 = #102030.
EditorFields::Values ThemeAddEditPage::values(const CustomThemeModel& theme) {
    EditorFields::Values values{
        {QStringLiteral("name"), theme.name},
        {QStringLiteral("is_dark"), theme.isDark ? QStringLiteral("1") : QStringLiteral("0")}};
    for (const auto& [token, color] : theme.colors)
        values.insert(QStringLiteral("colors/") + token, color);
    return values;
}

// Reads _theme->id without a test, so it may run only for an existing theme. An empty result means
// that the theme is no longer stored.
QCoro::Task<std::optional<EditorFields::Values>> ThemeAddEditPage::storedValues() {
    const std::optional<CustomThemeModel> stored =
        co_await _registry.read(customThemesProvider)->findCustomTheme(_theme->id);
    if (!stored)
        co_return std::nullopt;
    co_return values(*stored);
}

// Makes the widgets with their starting values and registers each input with the base page. The
// getters read the working copy and the setters bring widget and working copy into line.
QWidget* ThemeAddEditPage::buildForm() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor panel = palette.color(QStringLiteral("color-primary-600"), QColor(0xFFE0E0E0));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const Translations& texts = t();

    auto* form = new QWidget(this);
    auto* outer = new QVBoxLayout(form);
    // The form scrolls below the back button, never under it.
    outer->setContentsMargins(0, RoundBackButton::kClearance, 0, 0);
    auto* scroll = new QScrollArea(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The deep bottom margin lets the end of the form scroll clear of the floating save button.
    column->setContentsMargins(24, 4, 24, 96);
    column->setSpacing(14);

    // Name.
    auto* namePanel = new RoundedPanel(content);
    namePanel->setFill(panel);
    auto* nameColumn = new QVBoxLayout(namePanel);
    nameColumn->setContentsMargins(16, 12, 16, 10);
    nameColumn->addWidget(styledLabel(texts.themeNamePrompt(), 12, 500, text, namePanel));
    _nameController->setObjectName(QStringLiteral("themeName"));
    _nameController->setAccessibleName(texts.themeName());
    _nameController->setAccessibleDescription(texts.themeNamePrompt());
    // The limit is set before the text. The line edit cuts what is longer, so the counter cannot
    // go past its maximum.
    _nameController->setMaxLength(maxNameLength);
    _nameController->setText(_theme ? _theme->name : QString());
    nameColumn->addWidget(_nameController);
    // The softer, small texts read on the panels.
    const QColor faint = readableOn(panel, withOpacity(text, 0.65), smallTextRatio);
    _counter = styledLabel(QString(), 11, 400, faint, namePanel);
    _counter->setAlignment(Qt::AlignRight);
    nameColumn->addWidget(_counter);
    const auto count = [this] {
        _counter->setText(QStringLiteral("%1/%2").arg(_nameController->text().size()).arg(maxNameLength));
    };
    connect(_nameController, &QLineEdit::textChanged, this, count);
    // The name was set before the connection was made, so the counter needs this one call to show
    // the starting length.
    count();
    column->addWidget(namePanel);

    // Dark flag.
    auto* darkPanel = new RoundedPanel(content);
    darkPanel->setFill(panel);
    auto* darkRow = new QHBoxLayout(darkPanel);
    darkRow->setContentsMargins(16, 10, 16, 10);
    auto* darkTexts = new QVBoxLayout;
    darkTexts->addWidget(styledLabel(texts.darkTheme(), 15, 500, readableOn(panel, text), darkPanel));
    darkTexts->addWidget(styledLabel(texts.darkThemeHint(), 12, 400, faint, darkPanel));
    darkRow->addLayout(darkTexts, 1);
    _dark = new QCheckBox(darkPanel);
    _dark->setObjectName(QStringLiteral("darkSwitch"));
    _dark->setAccessibleName(texts.darkTheme());
    _dark->setAccessibleDescription(texts.darkThemeHint());
    _dark->setChecked(_isDark);
    // The style draws the box's edge a shade darker than the window colour, which vanishes on a
    // dark panel; the edge follows the text colour here instead.
    QPalette boxColors = _dark->palette();
    boxColors.setColor(QPalette::Window, text);
    boxColors.setColor(QPalette::Base, panel);
    boxColors.setColor(QPalette::Text, text);
    _dark->setPalette(boxColors);
    // Connected after setChecked(), as _isDark already holds the starting value.
    connect(_dark, &QCheckBox::toggled, this, [this](bool on) { _isDark = on; });
    fields().addText(QStringLiteral("name"), _nameController);
    // The setter only moves the check box; its toggled signal then updates _isDark. If the box
    // already stands right there is no signal, and none is needed.
    fields().add(
        QStringLiteral("is_dark"), [this] { return _isDark ? QStringLiteral("1") : QStringLiteral("0"); },
        [this](const QString& v) { _dark->setChecked(v == QLatin1String("1")); });
    darkRow->addWidget(_dark);
    column->addWidget(darkPanel);

    // Preview and one row per token.
    _preview = new PaletteSwatches({}, 40, content);
    _preview->setObjectName(QStringLiteral("themePreview"));
    column->addWidget(_preview);
    // The known tokens come first in their fixed order, then those that only this theme has. A
    // theme with an extra token thus still gets a row for it at the end.
    QStringList tokens;
    for (const CustomThemeToken& token : customThemeTokens())
        tokens << token.token;
    for (const QString& token : _colors.keys()) {
        if (!tokens.contains(token))
            tokens << token;
    }
    for (const QString& token : std::as_const(tokens)) {
        auto* row = new RoundedPanel(content);
        row->setFill(panel);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 8, 12, 8);
        rowLayout->addWidget(styledLabel(customThemeTokenLabel(token), 14, 500, text, row), 1);
        // A token without a colour starts as black in the picker, but nothing is written to
        // _colors until the user picks one.
        auto* picker = new ColorPickerButton(
            parseHexColor(_colors.value(token, QStringLiteral("#000000"))),
            [this, token](const QColor& color) { pickColor(token, color); }, 48, row);
        picker->setObjectName(QStringLiteral("picker_") + token);
        // The getter gives an empty text for a token without a colour, which keeps it apart from a
        // black that was really chosen. The setter has to update the working copy, the picker and
        // the preview together, or they would disagree.
        fields().add(
            QStringLiteral("colors/") + token, [this, token] { return _colors.value(token, QString()); },
            [this, token, picker](const QString& v) {
                _colors.insert(token, v);
                picker->setColor(parseHexColor(v));
                refreshPreview();
            });
        // Each is read by what it colours, not as one of thirteen "Pick a colour".
        picker->setAccessibleName(customThemeTokenLabel(token));
        picker->setToolTip(customThemeTokenLabel(token));
        rowLayout->addWidget(picker);
        column->addWidget(row);
    }

    // A new theme has nothing stored to delete, so the button exists only while editing.
    if (_theme) {
        auto* remove = new QPushButton(QStringLiteral("Delete this theme"), content);
        const QColor red(0xD3, 0x2F, 0x2F);
        const QColor onRed = readableOn(red, Qt::white);
        remove->setIcon(GlyphIcon::pixmap(GlyphIcon::Glyph::Delete, onRed, 18, devicePixelRatioF()));
        remove->setObjectName(QStringLiteral("deleteTheme"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none;"
                                             " border-radius: 10px; padding: 10px 18px; font-weight: 600; }")
                                  .arg(red.name(), onRed.name()));
        connect(remove, &QPushButton::clicked, this,
                [this] { spawn(confirmDelete(), QStringLiteral("ThemeAddEditPage")); });
        column->addWidget(remove, 0, Qt::AlignLeft);
    }
    // Takes up the spare height in a tall window, so the rows stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    return form;
}

QString ThemeAddEditPage::pageTitle() const {
    return _theme ? t().editTheme() : t().newCustomTheme();
}

void ThemeAddEditPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The button's width depends on the language of its label, so it is measured before it is
    // placed. In a page 800 wide, a button of 120 starts at 800 - 120 - 24 = 656.
    _save->adjustSize();
    _save->move(width() - _save->width() - 24, height() - _save->height() - 24);
    // Both buttons overlap the area of the form and have to be lifted above it to stay visible and
    // clickable.
    _save->raise();
    _back->raise();
}

// Shows only the primary tones, so a change to another token leaves the preview as it is. A
// missing tone appears as light grey.
void ThemeAddEditPage::refreshPreview() {
    QList<QColor> tones;
    for (const QString& token : primaryToneTokens())
        tones << parseHexColor(_colors.value(token, QStringLiteral("#cccccc")));
    _preview->setColors(tones);
}

// The colour is stored as hex text, the form in which _colors is loaded, saved and compared.
void ThemeAddEditPage::pickColor(const QString& token, const QColor& color) {
    _colors.insert(token, ColorToHex::toHex(color));
    refreshPreview();
}

// Keeps the button disabled while a save is under way, so a second click cannot start another.
void ThemeAddEditPage::showSaveState() {
    _save->setEnabled(!_saving);
}

// A theme that was deleted in the meantime gets a message of its own and is not reported as an
// error. For other failures the details go to the error report and the user sees a general text.
void ThemeAddEditPage::reportSaveFailure(const std::exception& error) {
    if (dynamic_cast<const CustomThemeMissingError*>(&error)) {
        SnackBar::show(this, t().themeNoLongerExists(), OutcomeColors::failure);
        return;
    }
    SpawnErrors::report(QStringLiteral("ThemeAddEditPage"), QString::fromUtf8(error.what()));
    SnackBar::show(this, t().errorGeneric(), OutcomeColors::failure);
}

QCoro::Task<> ThemeAddEditPage::save() {
    if (!canSave())
        co_return;
    // A name of spaces only counts as empty. The test comes before beginSave(), so the page does
    // not enter the saving state for it.
    const QString name = _nameController->text().trimmed();
    if (name.isEmpty()) {
        SnackBar::show(this, t().themeNamePrompt());
        co_return;
    }
    QPointer<ThemeAddEditPage> self(this);
    CustomThemesNotifier* themes = _registry.read(customThemesProvider);
    // Starts the saving state; saveFailed() or saveSucceeded() ends it if the page is still there
    // and has not been left.
    beginSave();
    try {
        if (_theme)
            co_await themes->updateCustomTheme(_theme->id, name, _colors, _isDark);
        else
            co_await themes->addCustomTheme(name, _colors, _isDark);
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
        co_return;
    }
    // The pointer is tested first, as _closed is a member and must not be read once the page is
    // gone.
    if (!self || _closed)
        co_return;
    saveSucceeded();
}

// Asks first, then deletes by id and leaves the page. Edits not yet saved play no part, and the
// question names the theme as it was when the page opened.
QCoro::Task<> ThemeAddEditPage::confirmDelete() {
    if (!_theme)
        co_return;
    const Translations& texts = t();
    const QuestionDialog question = makeQuestion(
        this, QStringLiteral("deleteThemeDialog"), texts.deleteThemeConfirm(),
        QStringLiteral("This will permanently delete \"") + _theme->name + QStringLiteral("\"."));
    auto* title = styledLabel(texts.deleteThemeConfirm(), 16, 600, palette().color(QPalette::WindowText),
                              question.dialog);
    // Position 0 puts the title above what makeQuestion() has already placed in the column.
    question.column->insertWidget(0, title);
    QPointer<ThemeAddEditPage> self(this);
    // Named, not temporaries: GCC 12 mishandles aggregate temporaries around co_await.
    const DialogChoice cancel{texts.cancel(), QStringLiteral("cancelDelete")};
    const DialogChoice confirm{texts.delete_(), QStringLiteral("confirmDelete")};
    const bool confirmed = co_await askYesNo(question.dialog, question.column, cancel, confirm);
    // The question may outlive the page, so the page is tested before its members are used again.
    if (!self || !confirmed)
        co_return;
    try {
        co_await _registry.read(customThemesProvider)->deleteCustomTheme(_theme->id);
    } catch (const std::exception& e) {
        // Reported even when the page has gone; only the message to the user needs the page.
        SpawnErrors::report(QStringLiteral("ThemeAddEditPage"), QString::fromUtf8(e.what()));
        if (self)
            SnackBar::show(self, t().errorGeneric(), OutcomeColors::failure);
        co_return;
    }
    // If the user went back while the theme was being deleted, another step back would leave the
    // wrong page.
    if (!self || _closed)
        co_return;
    navigateBack();
}
