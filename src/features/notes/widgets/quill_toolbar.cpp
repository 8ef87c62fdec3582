/*
 * Builds a note's formatting bar: four pills pick one of four pages, and the controls on those
 * pages send attribute names with JSON values to the rich-text controller. The bar holds the
 * controller weakly and checks it when a control fires, so the bar may outlive it. Paper colour
 * takes another road: a square or the picker only reports its choice through the callback, and the
 * marks change once setPaperColor is called. The pages are built in the constructor after the
 * colours are set, since their style sheets use them. The link dialog is answered asynchronously,
 * and its result goes through the same static applyLink.
 */
#include "features/notes/widgets/quill_toolbar.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/toolbar/align_button.h"
#include "features/notes/widgets/toolbar/color_toolbar_swatch.h"
#include "features/notes/widgets/toolbar/font_family_dropdown.h"
#include "features/notes/widgets/toolbar/font_size_button.h"
#include "features/notes/widgets/toolbar/list_button.h"
#include "features/notes/widgets/toolbar/style_button.h"
#include "features/notes/widgets/toolbar/toolbar_button_look.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/colour_name_text.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/emoji_plate.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/stack_alone.h"

#include <QDialogButtonBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// The list is built once and lives as long as the program, so handing out a reference is fine. Its
// order is the order of the squares on the Colour tab. The exact text, letter case included, is
// what the callback receives and what refreshPaperPresets compares with the note's paper, so
// respelling an entry changes which notes show it as marked.
const QStringList& QuillToolbar::paperPresetColors() {
    static const QStringList presets{
        QStringLiteral("#F5F5F5"), QStringLiteral("#FFF9E6"), QStringLiteral("#FFF0E6"),
        QStringLiteral("#F0F8FF"), QStringLiteral("#FFF0F0"), QStringLiteral("#F0F0FF"),
        QStringLiteral("#1a1a1a"), QStringLiteral("#2d2d2d"), QStringLiteral("#0f0f0f"),
        QStringLiteral("#16213e"), QStringLiteral("#1b1b2f")};
    return presets;
}

// Text that cannot be read yields an empty optional, and white takes its place. The paper picker's
// starting colour and the fill of the preset squares both come through here.
QColor QuillToolbar::_parseHex(const QString& text) {
    return readHexColor(text).value_or(QColor(Qt::white));
}

// Used for whatever a picker hands back before it reaches the controller or the paper callback. A
// half-transparent red (255, 0, 0, alpha 128) becomes "#ff0000".
QString QuillToolbar::_colorToHexOpaque(const QColor& color) {
    return ColorToHex::toHex(color);
}

namespace {
// The link dialog: the link typed, none when cancelled.
QCoro::Task<std::optional<QString>> askLink(QWidget* parent, const QString& current) {
    // This is a plain function, not a coroutine: the whole dialog is built before it returns, and
    // only the task it returns waits for the answer. The strings passed by reference are therefore
    // read at once.
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(t().tooltipLink());
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(t().tooltipLink(), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* label = new QLabel(QStringLiteral("URL"), dialog);
    auto* field = new QLineEdit(current, dialog);
    field->setPlaceholderText(QStringLiteral("https://..."));
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    field->setAccessibleName(QStringLiteral("URL"));
    // A link is held as a page's cover link is.
    InputCap::limit(field, TextCaps::madeCap(u"cover_image"));
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    // The roles, not the captions, decide which signal the box emits: RejectRole leads to rejected
    // and AcceptRole to accepted, which the connections below turn into the dialog's result.
    buttons->addButton(t().cancel(), QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(t().save(), QDialogButtonBox::AcceptRole);
    // As the default button, Save also answers Enter pressed in the field.
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    field->setFocus();
    // The text is read through the field when the answer comes, not now, so it is what the user
    // typed last. The field is a child of the dialog, so the reader is valid only while the dialog
    // exists.
    return valueOnceAccepted<QString>(dialog, [field] { return field->text(); });
}
} // namespace

// Static and tolerant of a null controller, because the dialog's answer can arrive after the
// editor's controller has been destroyed.
void QuillToolbar::applyLink(RichTextController* controller, const QString& text) {
    if (!controller)
        return;
    QString link = text.trimmed();
    // The trimmed text is tested, so a field holding nothing but spaces counts as emptied. A null
    // JSON value is how an attribute is taken off the selection, here as in _clearFormatting.
    if (link.isEmpty()) {
        controller->formatSelection(QStringLiteral("link"), QJsonValue());
        return;
    }
    if (!link.startsWith(QLatin1String("http")))
        link.prepend(QStringLiteral("https://"));
    controller->formatSelection(QStringLiteral("link"), link);
}

// With a bare cursor nothing happens.
void QuillToolbar::_clearFormatting(RichTextController* controller) {
    if (!controller || !controller->hasSelection())
        return;
    // Each attribute is set to null in turn. Those not listed stay as they are, among them header,
    // align and direction, so the paragraph keeps its shape while its characters lose their
    // styling. A new character format has to be added here to be cleared too.
    for (const char* key : {"bold", "italic", "underline", "strike", "color", "background", "link", "code"})
        controller->formatSelection(QString::fromLatin1(key), QJsonValue());
}

QuillToolbar::QuillToolbar(Registry& registry, RichTextController* controller, const QColor& backgroundColor,
                           const QColor& accentColor, const QColor& textColor, const QString& paperColor,
                           PaperColorChanged onPaperColorChanged, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(controller)
    , _background(backgroundColor)
    , _accent(accentColor)
    // The palette's text, moved only as far as it takes to read on the bar, and on its chips.
    , _text(readableOn(backgroundColor, textColor))
    , _textOnAccent(readableOn(accentColor, textColor))
    , _paperColor(paperColor)
    , _onPaperColorChanged(std::move(onPaperColorChanged)) {
    setObjectName(QStringLiteral("QuillToolbar"));
    // A child widget does not fill its own background by default. With this on, the Window colour
    // set below is painted behind the controls.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backgroundColor);
    pal.setColor(QPalette::WindowText, _text);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(6);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(6);
    // This stretch and its twin after the loop share the spare width, which keeps the pills
    // centred.
    strip->addStretch(1);
    // The position in this list is the tab index: it must match the order of the pages in
    // _tabPages and the index that selectTab takes.
    const QStringList labels{t().toolbarFont(), t().toolbarColour(), t().toolbarAlign(), t().toolbarList()};
    for (int i = 0; i < labels.size(); ++i) {
        auto* pill = new QPushButton(labels.at(i), this);
        pill->setCursor(Qt::PointingHandCursor);
        // A click on a tab leaves the keyboard in the text, like the formatting buttons.
        pill->setFocusPolicy(Qt::TabFocus);
        // The pills are the toolbar's tabs, the open one told as selected.
        AccessibleControls::setRole(pill, QAccessible::PageTab);
        // The index is captured by value, since the loop variable is gone by the time a pill is
        // clicked.
        connect(pill, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        strip->addWidget(pill);
        _tabButtons << pill;
    }
    strip->addStretch(1);
    column->addLayout(strip);

    const QList<ThemePalette>& palettes = registry.read(allPalettesProvider)->palettes();
    // The theme's primary container colour is the start for the text and background pickers when
    // there are no palettes. Otherwise the current palette's primary colour is asked for, with
    // this one passed along as the fallback.
    QColor pickerStart = registry.read(themeDataProvider)->state().colorScheme.primaryContainer;
    if (!palettes.isEmpty())
        pickerStart = currentViewPalette(registry).color(QStringLiteral("color-primary-500"), pickerStart);

    _tabs = new QStackedWidget(this);
    // The builders run from left to right and return pages without a parent. They read
    // _controller, _accent, _text and _paperColor, so those must be set before this line.
    _tabPages = {_buildFontTab(), _buildColourTab(pickerStart), _buildAlignTab(), _buildListTab()};
    // The stack shows one page at a time, so the others are made its children by hand. That way
    // they are deleted with it even if they were never opened, and hiding them keeps them from
    // showing as loose children.
    for (QWidget* page : _tabPages) {
        page->setParent(_tabs);
        page->hide();
    }
    // The stack holds the open tab alone, so the toolbar is as tall as that tab needs: the font
    // tab leaves no empty band the height of the colour tab's, which in a short window (a large
    // scale factor) goes to the paper.
    showAlone(_tabs, _tabPages.first());
    column->addWidget(_tabs);
    // _selectedTab is still 0, matching the first page just shown. selectTab(0) could not do this
    // job, because it returns early for the tab already open.
    refreshTabs();
}

// An index out of range gives null, because QList::value returns a default value where at() would
// assert.
QWidget* QuillToolbar::tabContent(int index) const {
    return _tabPages.value(index);
}

// The range is written out for the four pages and guards the at() below, so a fifth tab needs it
// raised. Choosing the open tab again does nothing, so its fade does not replay.
void QuillToolbar::selectTab(int index) {
    if (index < 0 || index > 3 || index == _selectedTab)
        return;
    _selectedTab = index;
    showAlone(_tabs, _tabPages.at(index));
    // The new tab fades in.
    QWidget* shown = _tabs->currentWidget();
    // The page takes ownership of the effect and deletes the one it had. If a tab is left and
    // reopened within the 200 ms, the old effect goes together with its animation, which is its
    // child, and the new fade starts from zero.
    auto* effect = new QGraphicsOpacityEffect(shown);
    shown->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect goes once the fade is over (it owns the animation, so not from inside it).
    connect(fade, &QPropertyAnimation::finished, shown,
            [shown] { QTimer::singleShot(0, shown, [shown] { shown->setGraphicsEffect(nullptr); }); });
    fade->start();
    refreshTabs();
}

// Restyles every pill from _selectedTab, so it must run after each change of that index. With tab
// 1 open, the second pill gets the accent fill and bold text, and the other three are transparent
// with normal weight. The text colour also draws the focus ring.
void QuillToolbar::refreshTabs() {
    for (int i = 0; i < _tabButtons.size(); ++i) {
        const bool selected = i == _selectedTab;
        _tabButtons.at(i)->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                " padding: 5px 16px; font-weight: %3; } QPushButton:focus { border: 2px solid %2; }")
                .arg(selected ? _accent.name() : QStringLiteral("transparent"),
                     (selected ? _textOnAccent : _text).name(),
                     selected ? QStringLiteral("bold") : QStringLiteral("normal")));
        AccessibleControls::setChosen(_tabButtons.at(i), selected);
    }
}

// The section is returned without a parent, and the constructor hands it to the stack. The
// controls may come without one too, as adding them to the layout makes them children of the
// section.
QWidget* QuillToolbar::_wrapSection(const QList<QWidget*>& controls) {
    auto* section = new QWidget;
    auto* flow = new FlowLayout(section, 6, true);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls)
        flow->addWidget(control);
    return section;
}

// The tooltip doubles as the accessible name, because a screen reader can make little of a bare
// glyph. The button has no parent and no action yet: the caller connects it and places it in a
// section.
QToolButton* QuillToolbar::plainButton(const QString& glyph, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // An emoji keeps its own colours, on a plate where they do not stand out from the bar.
    button->setStyleSheet(ToolbarButtonLook::glyphButtonStyle(QColor(), _text) +
                          emojiPlateRule(glyph, ToolbarButtonLook::glyphPixels, _background));
    return button;
}

QWidget* QuillToolbar::_buildHeaderButtons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int level = 1; level <= 3; ++level) {
        auto* chip = new QToolButton(row);
        chip->setText(QStringLiteral("H") + QString::number(level));
        chip->setAccessibleName(chip->text());
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral(
                "QToolButton { background: %1; color: %2; border: none; border-radius: 8px;"
                " padding: 6px 9px; font-weight: bold; } QToolButton:focus { border: 2px solid %2; }")
                .arg(_accent.name(), _textOnAccent.name()));
        // The level goes out as a number, so H2 sends 2. The chips keep no pressed state, and a
        // click sends its level whatever the paragraph already is.
        connect(chip, &QToolButton::clicked, this, [this, level] {
            if (_controller)
                _controller->formatSelection(QStringLiteral("header"), level);
        });
        layout->addWidget(chip);
    }
    return row;
}

// The order of the list at the end is the order on screen. The font, size, link and clear controls
// are also kept in members because the accessors hand them out.
QWidget* QuillToolbar::_buildFontTab() {
    RichTextController* c = _controller;
    _fontFamily = new FontFamilyDropdown(c, _accent, _textOnAccent);
    _fontSize = new FontSizeButton(c, _accent, _textOnAccent);
    _link = plainButton(QStringLiteral("🔗"), t().tooltipInsertLink());
    connect(_link, &QToolButton::clicked, this, &QuillToolbar::_showLinkDialog);
    _clear = plainButton(QStringLiteral("T̸"), t().tooltipClearFormatting());
    // The controller is looked up at the click, not when the tab is built. If it has gone by then
    // the pointer is null, and _clearFormatting returns at once.
    connect(_clear, &QToolButton::clicked, this, [this] { _clearFormatting(_controller); });
    return _wrapSection(
        {new StyleButton(c, QStringLiteral("bold"), QStringLiteral("B"), t().tooltipBold()),
         new StyleButton(c, QStringLiteral("italic"), QStringLiteral("I"), t().tooltipItalic()),
         new StyleButton(c, QStringLiteral("underline"), QStringLiteral("U"), t().tooltipUnderline()),
         new StyleButton(c, QStringLiteral("strike"), QStringLiteral("S"), t().tooltipStrikethrough()),
         _buildHeaderButtons(), _fontFamily, _fontSize,
         new StyleButton(c, QStringLiteral("code-block"), QStringLiteral("</>"), t().tooltipCodeBlock()),
         new StyleButton(c, QStringLiteral("blockquote"), QStringLiteral("❝"), t().tooltipQuote()), _link,
         _clear});
}

namespace {
// A label above a row of controls.
QWidget* colorGroupCard(const QString& label, const QList<QWidget*>& content, const QColor& text) {
    // Built without a parent: the section that receives the card adopts it. The controls passed in
    // become children of the card when its row takes them.
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(4);
    auto* caption = new QLabel(label, card);
    QPalette pal = caption->palette();
    // The caption is given the bar's adjusted text colour, so that it reads on the bar's
    // background and not on whatever the application palette assumes.
    pal.setColor(QPalette::WindowText, text);
    caption->setPalette(pal);
    QFont f = caption->font();
    f.setPixelSize(12);
    f.setBold(true);
    caption->setFont(f);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget* w : content)
        row->addWidget(w);
    row->addStretch(1);
    column->addLayout(row);
    return card;
}
} // namespace

QWidget* QuillToolbar::_buildColourTab(const QColor& pickerStart) {
    RichTextController* c = _controller;
    // The two picker callbacks below capture this weak pointer instead of the raw one, so a colour
    // picked after the controller has been destroyed is dropped.
    QPointer<RichTextController> guard(c);
    auto* textPicker = new ProColorPicker(
        _registry, pickerStart,
        [guard](const QColor& color) {
            if (guard)
                guard->formatSelection(QStringLiteral("color"), _colorToHexOpaque(color));
        },
        26);
    textPicker->setAccessibleName(t().tooltipTextColor());
    auto* backgroundPicker = new ProColorPicker(
        _registry, pickerStart,
        [guard](const QColor& color) {
            if (guard)
                guard->formatSelection(QStringLiteral("background"), _colorToHexOpaque(color));
        },
        26);
    backgroundPicker->setAccessibleName(t().tooltipBackgroundColor());

    QList<QWidget*> paper;
    for (const QString& preset : paperPresetColors()) {
        auto* square = new QToolButton;
        square->setFixedSize(24, 24);
        square->setCursor(Qt::PointingHandCursor);
        // A square has no text, so the colour's name is its accessible name and the hex code its
        // description. The tooltip joins both, with the code in brackets.
        square->setAccessibleName(colourNameText(QColor(preset)));
        square->setAccessibleDescription(preset);
        square->setToolTip(square->accessibleName() + QStringLiteral(" (") + preset + QLatin1Char(')'));
        // The button carries its own colour text, and refreshPaperPresets reads it back from here
        // instead of relying on the square's position.
        square->setProperty("preset", preset);
        // A click only reports the colour. The mark does not move until the owner answers with
        // setPaperColor, so the bar shows the paper that was set and not the one asked for.
        connect(square, &QToolButton::clicked, this, [this, preset] {
            if (_onPaperColorChanged)
                _onPaperColorChanged(preset);
        });
        _paperPresets << square;
        paper << square;
    }
    _paperPicker = new ProColorPicker(
        _registry, _parseHex(_paperColor),
        [this](const QColor& color) {
            if (_onPaperColorChanged)
                _onPaperColorChanged(_colorToHexOpaque(color));
        },
        24);
    _paperPicker->setAccessibleName(t().paperColor());
    paper << _paperPicker;
    // Has to follow the loop, as it styles the squares collected there. Without this first call
    // they would have neither fill nor mark until setPaperColor is called.
    refreshPaperPresets();
    return _wrapSection(
        {colorGroupCard(t().textColor(), {new ColorToolbarSwatch(c, false, _accent), textPicker}, _text),
         colorGroupCard(t().backgroundColor(), {new ColorToolbarSwatch(c, true, _accent), backgroundPicker},
                        _text),
         colorGroupCard(t().paperColor(), paper, _text)});
}

// Does not call the paper callback, so the owner can call it from inside that callback without
// starting a loop.
void QuillToolbar::setPaperColor(const QString& paperColor) {
    _paperColor = paperColor;
    refreshPaperPresets();
}

void QuillToolbar::refreshPaperPresets() {
    for (QToolButton* square : std::as_const(_paperPresets)) {
        const QString preset = square->property("preset").toString();
        // Text is compared, not colour: a paper of "#1a1a1a" marks the square with that very text.
        // A paper that matches no preset leaves all squares unmarked.
        const bool marked = preset == _paperColor;
        // The marked square gets a 3 px border in the bar's text colour, the others a thin 1 px
        // one. Keyboard focus is drawn dashed so that it can be told from the mark.
        square->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: %2px solid %3; border-radius: 4px; }"
                           "QToolButton:focus { border: 2px dashed %3; }")
                .arg(_parseHex(preset).name(), marked ? QStringLiteral("3") : QStringLiteral("1"),
                     marked ? _text.name() : QStringLiteral("rgba(0,0,0,0.3)")));
        square->setChecked(marked);
        square->setProperty("marked", marked);
    }
}

// The first four buttons set values of one attribute, so choosing one replaces another. The last
// two set a separate attribute, so a paragraph can be centred and right-to-left at once.
QWidget* QuillToolbar::_buildAlignTab() {
    RichTextController* c = _controller;
    const QString align = QStringLiteral("align");
    const QString direction = QStringLiteral("direction");
    return _wrapSection(
        {new AlignButton(_registry, c, align, QStringLiteral("left"), QStringLiteral("icon-align-left"),
                         QStringLiteral("note_align_left"), t().tooltipAlignLeft()),
         new AlignButton(_registry, c, align, QStringLiteral("center"), QStringLiteral("icon-align-center"),
                         QStringLiteral("note_align_center"), t().tooltipAlignCenter()),
         new AlignButton(_registry, c, align, QStringLiteral("right"), QStringLiteral("icon-align-right"),
                         QStringLiteral("note_align_right"), t().tooltipAlignRight()),
         new AlignButton(_registry, c, align, QStringLiteral("justify"), QStringLiteral("icon-align-justify"),
                         QStringLiteral("note_align_justify"), t().tooltipAlignJustify()),
         new AlignButton(_registry, c, direction, QStringLiteral("ltr"),
                         QStringLiteral("icon-direction-left"), QStringLiteral("note_direction_ltr"),
                         t().tooltipDirectionLTR()),
         new AlignButton(_registry, c, direction, QStringLiteral("rtl"),
                         QStringLiteral("icon-direction-right"), QStringLiteral("note_direction_rtl"),
                         t().tooltipDirectionRTL())});
}

QWidget* QuillToolbar::_buildListTab() {
    RichTextController* c = _controller;
    auto* undo = plainButton(QStringLiteral("↶"), t().undo());
    // Undo and redo check the weak pointer at each click, so they do nothing once the controller
    // is gone.
    connect(undo, &QToolButton::clicked, this, [this] {
        if (_controller)
            _controller->undo();
    });
    auto* redo = plainButton(QStringLiteral("↷"), t().redo());
    connect(redo, &QToolButton::clicked, this, [this] {
        if (_controller)
            _controller->redo();
    });
    // The checklist button sends "unchecked" as its list value, so new items start with an empty
    // box.
    return _wrapSection(
        {new ListButton(c, QStringLiteral("ordered"), QStringLiteral("1."), t().tooltipListNumbered()),
         new ListButton(c, QStringLiteral("bullet"), QStringLiteral("•"), t().tooltipListBullet()),
         new ListButton(c, QStringLiteral("unchecked"), QStringLiteral("☐"), t().tooltipListCheck()), undo,
         redo});
}

void QuillToolbar::_showLinkDialog() {
    spawn(applyLinkOnceAnswered(), QStringLiteral("QuillToolbar.link"));
}

QCoro::Task<> QuillToolbar::applyLinkOnceAnswered() {
    // This copy lives in the coroutine's own frame. After the wait, the code uses only it and the
    // static applyLink, so it reads no member of a toolbar that may have been deleted meanwhile.
    QPointer<RichTextController> controller(_controller);
    const QJsonValue current =
        controller ? controller->selectionStyle().value(QStringLiteral("link")) : QJsonValue();
    // A selection without a link gives a value that is not a string, and the field then starts
    // empty.
    const QString shown = current.isString() ? current.toString() : QString();
    // Cancelling and clearing are different answers: no value leaves the link as it was, while an
    // accepted empty text still reaches applyLink and removes it.
    const std::optional<QString> link = co_await askLink(this, shown);
    if (link)
        applyLink(controller, *link);
}
