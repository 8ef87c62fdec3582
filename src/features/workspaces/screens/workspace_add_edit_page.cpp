/*
 * Edits an existing workspace or creates a new one in a single form. The constructor builds the
 * whole form; once the first frame is up, a new workspace shows it straight away, while an
 * existing one is fetched, copied in by fill() and then shown. The chosen icon and colour live in
 * _icon and _color, and the tiles and dots only mirror them through refreshChoices(). The record
 * kept by fill() decides whether save() updates or creates. Each field is also registered by name
 * in text form, and values() puts a stored workspace into the same form.
 */
#include "features/workspaces/screens/workspace_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/workspaces/models/workspace_choices.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/emoji_plate.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/toggle_switch.h"

#include <QButtonGroup>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Scales the inherited font and fixes no size, so headings follow the surrounding text: 10 points
// become 11.
QLabel* boldHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    return label;
}
} // namespace

// Without an id the page is for a new workspace, and the default icon and fallback colour set here
// are its first choices. buildForm() reads both, so it can run only after they are initialised.
WorkspaceAddEditPage::WorkspaceAddEditPage(Registry& registry, std::optional<QString> workspaceId,
                                           QWidget* parent)
    : EditorPage(registry, QStringLiteral("WorkspaceAddEditPage"), QStringLiteral("workspaces"),
                 t().workspaceNotFound(), parent)
    , _workspaceId(std::move(workspaceId))
    , _icon(WorkspaceChoices::defaultIcon)
    , _color(QColor::fromRgba(kWorkspaceFallbackColor))
    , _form(new QWidget(this)) {
    setAutoFillBackground(true);
    setLoadingText(QStringLiteral("Loading workspace..."));
    auto* column = new QVBoxLayout(_form);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 12, 0);
    auto* back = new RoundBackButton(_form);
    back->setObjectName(QStringLiteral("back"));
    useAsBackButton(back);
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(buildForm(), 1);
}

// Loading is asked first and hides the other two states, even when _notFound is already set.
WorkspaceAddEditPage::Mode WorkspaceAddEditPage::mode() const {
    return isLoading() ? Mode::Loading : _notFound ? Mode::NotFound : Mode::Form;
}

// Goes by the id the page was opened with and not by the loaded record, so the title is right
// before the load has ended.
QString WorkspaceAddEditPage::pageTitle() const {
    return _workspaceId ? t().editWorkspace() : t().newWorkspace();
}

// Creates the widgets that the rest of the class reaches through its members, so it has to run
// before anything fills, reads or refreshes the form. Colours are taken from the theme once, as
// the widgets are made.
QWidget* WorkspaceAddEditPage::buildForm() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor text =
        palette.color(QStringLiteral("color-text-primary"), this->palette().color(QPalette::WindowText));
    // A faint veil of the text colour: it contrasts with the page as the text does, in a light
    // theme and in a dark one.
    const QColor field = withOpacity(text, 0.06);

    auto* scroll = new QScrollArea(_form);
    scroll->setObjectName(QStringLiteral("workspaceForm"));
    // Named as it is made: the form shows before the workspace has loaded.
    scroll->setAccessibleName(pageTitle());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 12, 24, 96);
    column->setSpacing(14);

    _name = new ThemedTextField(t().name(), field, withOpacity(text, 0.1), text, std::nullopt, 1, false,
                                nullptr, content);
    _name->setObjectName(QStringLiteral("nameField"));
    _name->limitTo(TextCaps::madeCap(u"name"));
    column->addWidget(_name);
    _description = new ThemedTextField(t().description(), field, withOpacity(text, 0.1), text, std::nullopt,
                                       3, false, nullptr, content);
    _description->setObjectName(QStringLiteral("descriptionField"));
    _description->limitTo(TextCaps::madeCap(u"description"));
    column->addWidget(_description);

    // The page the form lies on.
    const QColor page =
        palette.color(QStringLiteral("color-primary-700"), this->palette().color(QPalette::Window));
    column->addWidget(boldHeading(t().chooseIcon(), content));
    auto* icons = new QWidget(content);
    auto* iconFlow = new FlowLayout(icons, 8, false);
    // One icon is the chosen one. The group follows the tiles' state, not their clicks, so that a
    // screen reader's toggle (which checks a tile without a click) chooses it too.
    _iconGroup = new QButtonGroup(icons);
    _iconGroup->setExclusive(true);
    // The chosen tile's tint as laid on the page, and its ring, which marks the choice also where
    // a plate takes the tint's place: it stands out from the page, and a gap of the page's colour
    // keeps it apart from the plate.
    const QColor chosen = blendColors(primary, page, 0.35);
    const QColor chosenRing = readableOn(page, primary, 3.0);
    for (const QString& icon : WorkspaceChoices::icons()) {
        auto* tile = new QToolButton(icons);
        tile->setObjectName(QStringLiteral("iconTile"));
        tile->setText(icon);
        tile->setCheckable(true);
        tile->setFixedSize(44, 44);
        tile->setCursor(Qt::PointingHandCursor);
        // Half as large again as the text round it; set in the style sheet, which would otherwise
        // draw the emoji at the window's own size.
        QFont f = tile->font();
        // 10-point text gives a 15-point emoji.
        f.setPointSizeF(f.pointSizeF() * 1.5);
        // The style sheet wants pixels, so the point size is resolved to what the font really
        // gets. It goes in first as %1, which leaves %2 to %4 for the three colours.
        const int pixels = QFontInfo(f).pixelSize();
        // Each emoji is the tile's only mark: where its colours do not stand out from the page or
        // the chosen tint, a plate goes under it.
        tile->setStyleSheet(
            QStringLiteral(
                "QToolButton { font-size: %1px; border: 1px solid #D0D0D0; border-radius: 10px; "
                "background: %2; }"
                "QToolButton:checked { border: 3px solid %3; padding: 2px; background-clip: content; "
                "background: %4; }")
                .arg(pixels)
                .arg(cssColor(plateUnderEmoji(icon, pixels, page)), cssColor(chosenRing),
                     cssColor(plateUnderEmoji(icon, pixels, chosen))));
        _iconGroup->addButton(tile);
        iconFlow->addWidget(tile);
        _iconTiles << tile;
    }
    // Fires for the tile that is switched off as well, hence the test of checked. Comparing with
    // _icon stops a loop: when chooseIcon() sets a new icon, refreshChoices() checks its tile and
    // lands here again, but the texts are then equal and nothing more happens.
    connect(_iconGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* tile, bool checked) {
        if (checked && tile->text() != _icon)
            chooseIcon(tile->text());
    });
    column->addWidget(icons);

    column->addWidget(boldHeading(t().chooseColour(), content));
    auto* swatches = new QWidget(content);
    auto* swatchFlow = new FlowLayout(swatches, 8, false);
    // Dots are not in a button group: a click only reports its colour, and refreshChoices()
    // decides which dot is marked. A custom colour can therefore leave all of them unmarked.
    for (const QColor& color : WorkspaceChoices::colors()) {
        auto* dot = new PresetDot(color, Qt::white, swatches);
        dot->setObjectName(QStringLiteral("colorSwatch"));
        dot->setCursor(Qt::PointingHandCursor);
        connect(dot, &QAbstractButton::clicked, this, [this, color] { chooseColor(color); });
        swatchFlow->addWidget(dot);
        _swatches << dot;
    }
    // Sits in the same flow after the presets and reports to the same chooseColor(), so both kinds
    // of choice take one path.
    _custom = new ProColorPicker(
        _registry, _color, [this](const QColor& c) { chooseColor(c); }, 36, swatches);
    _custom->setObjectName(QStringLiteral("customColor"));
    swatchFlow->addWidget(_custom);
    column->addWidget(swatches);

    auto* pinRow = new QHBoxLayout;
    auto* pinText = new QVBoxLayout;
    _pinTitle = new QLabel(t().pinWorkspace(), content);
    pinText->addWidget(_pinTitle);
    auto* pinHint = new QLabel(t().pinWorkspaceHint(), content);
    // Softer than the title, as far as it still reads on the page.
    pinHint->setStyleSheet(
        QStringLiteral("color: %1;").arg(cssColor(readableOn(page, withOpacity(text, 0.6)))));
    pinText->addWidget(pinHint);
    pinRow->addLayout(pinText, 1);
    auto* pin = new ToggleSwitch(QString(), content);
    pin->setTrackColors(primary, withOpacity(text, 0.35));
    _pin = pin;
    _pin->setObjectName(QStringLiteral("pinSwitch"));
    // The switch was made with an empty label and its title is a separate widget, so it needs a
    // name of its own for screen readers.
    _pin->setAccessibleName(t().pinWorkspace());
    // toggled is also sent when code changes the switch, so the title turns bold for a loaded
    // pinned workspace just as it does after a click.
    connect(_pin, &QCheckBox::toggled, this, [this](bool on) {
        QFont f = _pinTitle->font();
        f.setBold(on);
        _pinTitle->setFont(f);
    });
    pinRow->addWidget(_pin);
    column->addLayout(pinRow);

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    _saveProgress = new QProgressBar(content);
    // The empty range gives a moving bar without a percentage, as the length of a save is unknown.
    _saveProgress->setRange(0, 0);
    _saveProgress->setTextVisible(false);
    _saveProgress->setFixedSize(48, 6);
    _saveProgress->hide();
    saveRow->addWidget(_saveProgress);
    _save = new QPushButton(content);
    bindSaveShortcut(_save);
    _save->setObjectName(QStringLiteral("saveWorkspace"));
    _save->setMinimumSize(160, 44);
    _save->setCursor(Qt::PointingHandCursor);
    _save->setDefault(true);
    // The arguments go in by number and not by position: %3, the text colour, stands in the rule
    // before %2, the half-transparent background of the disabled button.
    _save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 22px; "
                       "font-weight: 600; padding: 0 24px; } QPushButton:disabled { background: %2; }")
            .arg(cssColor(primary), cssColor(withOpacity(primary, 0.5)), cssColor(textOnTint(primary))));
    connect(_save, &QPushButton::clicked, this, &WorkspaceAddEditPage::save);
    saveRow->addWidget(_save);
    column->addLayout(saveRow);
    column->addStretch(1);
    scroll->setWidget(content);

    // These three come last because they reach into widgets made all through this method. The tile
    // of the default icon gets checked here, and the group's handler ignores it because its text
    // already equals _icon.
    refreshChoices();
    refreshSaveButton();
    nameFields();
    return scroll;
}

// Registers each field under a name with a way to read it and, for the last three, a way to set it
// as text. The names and the text forms must match those in values(), or the same workspace would
// look different in the two.
void WorkspaceAddEditPage::nameFields() {
    fields().addText(QStringLiteral("name"), _name);
    fields().addText(QStringLiteral("description"), _description);
    // Setting goes through chooseIcon(), so the tiles follow a value that did not come from a
    // click. The colour below does the same through chooseColor().
    fields().add(
        QStringLiteral("icon"), [this] { return _icon; }, [this](const QString& v) { chooseIcon(v); });
    fields().add(
        QStringLiteral("color"), [this] { return ColorToHex::toHex(_color); },
        [this](const QString& v) { chooseColor(workspaceColorOf(v)); });
    // Only the text 1 pins the workspace; any other text unpins it.
    fields().add(
        QStringLiteral("is_pinned"),
        [this] { return _pin->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
        [this](const QString& v) { _pin->setChecked(v == QLatin1String("1")); });
}

// Applies the same fallbacks as fill(), so that a freshly filled form and its stored record give
// equal texts. A workspace without a description gives an empty text, just like the empty field,
// and a colour is parsed and written again so that its spelling does not matter.
EditorFields::Values WorkspaceAddEditPage::values(const WorkspaceModel& workspace) {
    return {
        {QStringLiteral("name"), workspace.name},
        {QStringLiteral("description"), workspace.description.value_or(QString())},
        {QStringLiteral("icon"), workspace.icon.isEmpty() ? WorkspaceChoices::defaultIcon : workspace.icon},
        {QStringLiteral("color"), ColorToHex::toHex(workspaceColorOf(workspace.color))},
        {QStringLiteral("is_pinned"), workspace.isPinned ? QStringLiteral("1") : QStringLiteral("0")}};
}

// Reads the record afresh and does not use the copy in _editing, which shows the state at load
// time. Only its id is taken from there, so this may be called only after fill().
QCoro::Task<std::optional<EditorFields::Values>> WorkspaceAddEditPage::storedValues() {
    const std::optional<WorkspaceModel> stored =
        co_await _registry.read(workspaceListProvider)->fetchWorkspace(_editing->id);
    // No value means the workspace can no longer be found, which differs from a workspace whose
    // fields are empty.
    if (!stored)
        co_return std::nullopt;
    co_return values(*stored);
}

void WorkspaceAddEditPage::firstFrameShown() {
    if (!_workspaceId) {
        // There is nothing to load, so the untouched defaults are kept as the starting values
        // before the user can type.
        fields().keep();
        showForm();
        return;
    }
    // All that the coroutine needs is handed over as arguments. The closure ends with this
    // statement, while the fetch may go on after the page has closed.
    spawn(
        [](QPointer<WorkspaceAddEditPage> self, WorkspaceNotifier* workspaces, UserActivityLogger* log,
           QString id) -> QCoro::Task<> {
            // Stays empty both when the fetch throws and when it finds nothing, so the two cases
            // end in the same view; only the first is logged.
            std::optional<WorkspaceModel> found;
            try {
                found = co_await workspaces->fetchWorkspace(id);
            } catch (const std::exception& e) {
                // Started on its own and not awaited, as C++ does not allow co_await inside a
                // catch handler.
                spawn(log->logError(QStringLiteral("Workspace load failed: ") + QString::fromUtf8(e.what()),
                                    std::nullopt, QStringLiteral("WorkspaceAddEditPage")));
            }
            if (!self)
                co_return;
            if (!found) {
                // The view is switched before loading ends. In the other order the page would for
                // a moment be neither loading nor marked as not found.
                self->showNotFound();
                self->finishLoading();
                co_return;
            }
            // Filled before it is shown, so the form does not appear with the defaults of a new
            // workspace.
            self->fill(*found);
            self->showForm();
        }(QPointer<WorkspaceAddEditPage>(this), _registry.read(workspaceListProvider),
                       _registry.read(activityLoggerProvider), *_workspaceId),
        QStringLiteral("WorkspaceAddEditPage.load"));
}

// Copies the record into the form. _icon and _color are set directly and not through the choose
// methods, so that the tiles and dots are refreshed once, after both are known.
void WorkspaceAddEditPage::fill(const WorkspaceModel& workspace) {
    // From here on the page counts as editing: the button's label, save() and storedValues() all
    // go by this record.
    _editing = workspace;
    setSyncedRecord(workspace.id);
    _name->setText(workspace.name);
    _description->setText(workspace.description.value_or(QString()));
    // A record without an icon shows the default one, and the next save writes that default into
    // it.
    _icon = workspace.icon.isEmpty() ? WorkspaceChoices::defaultIcon : workspace.icon;
    _color = workspaceColorOf(workspace.color);
    _pin->setChecked(workspace.isPinned);
    _custom->setColor(_color);
    refreshChoices();
    refreshSaveButton();
    // Has to stay last: the starting values are those of the loaded record only once each field
    // has been set.
    fields().keep();
}

void WorkspaceAddEditPage::showForm() {
    showView(_form);
    // The name takes the focus once the editor is on screen, so typing goes there.
    setFirstField(_name);
    finishLoading();
    // The load may end long after the page came up, so the focus is given here; a page that is not
    // visible does not take it.
    if (isVisible())
        focusFirstField();
}

// Accepts icons that no tile offers: the value is kept and saved as it is, and refreshChoices()
// leaves the tiles unchecked.
void WorkspaceAddEditPage::chooseIcon(const QString& icon) {
    _icon = icon;
    refreshChoices();
}

void WorkspaceAddEditPage::chooseColor(const QColor& color) {
    _color = color;
    // The picker is told about preset colours too, so that it does not go on holding an earlier
    // choice.
    _custom->setColor(color);
    refreshChoices();
}

// Brings the tiles and dots in line with _icon and _color. It can be called at any time after the
// form is built, and calling it again with the same values changes nothing.
void WorkspaceAddEditPage::refreshChoices() {
    // A stored icon that no tile offers leaves every tile unchosen, which the group allows only
    // while it is not exclusive.
    _iconGroup->setExclusive(false);
    for (QAbstractButton* tile : std::as_const(_iconTiles))
        tile->setChecked(tile->text() == _icon);
    // Exclusive again before the user can click, so that choosing one tile releases the other.
    _iconGroup->setExclusive(true);
    for (QAbstractButton* swatch : std::as_const(_swatches)) {
        auto* dot = static_cast<PresetDot*>(swatch);
        // rgb() reports every colour as opaque, so the alpha needs its own test. Without it a
        // half-transparent red from the picker would mark the solid red dot as chosen.
        dot->setSelected(dot->color().rgb() == _color.rgb() && _color.alpha() == 255);
    }
}

// Derives the label, the enabled state and the progress bar from _editing and _saving alone, so it
// has to be called after either of them changes.
void WorkspaceAddEditPage::refreshSaveButton() {
    _save->setText(QStringLiteral("💾  ") + (_editing ? t().update() : t().create()));
    // Read by its word alone: the emoji would be read out as a picture's name.
    _save->setAccessibleName(_editing ? t().update() : t().create());
    // Disabled during a save, so a second click cannot start another one, which for a new
    // workspace would create it twice.
    _save->setEnabled(!_saving);
    _saveProgress->setVisible(_saving);
}

// Reports no changes while a save is running, though the fields may still differ from the starting
// values. Once _saving is false again, the base class answers.
bool WorkspaceAddEditPage::hasUnsavedChanges() const {
    return !_saving && EditorPage::hasUnsavedChanges();
}

void WorkspaceAddEditPage::save() {
    if (!canSave())
        return;
    const QString name = _name->text().trimmed();
    // The name is trimmed first, so one made of spaces alone is refused as well. The check stands
    // before beginSave(), so a refusal leaves no saving state to undo.
    if (name.isEmpty()) {
        SnackBar::show(this, t().enterWorkspaceName(), EditorSupport::noticeColor,
                       EditorSupport::messageDurationMs);
        return;
    }
    const QString color = ColorToHex::toHex(_color);
    const QString description = _description->text().trimmed();
    beginSave();
    // The values are copied into the coroutine, so typing during the save does not alter what is
    // written. The save also runs to its end if the page is closed; only its report is skipped.
    spawn(
        [](QPointer<WorkspaceAddEditPage> self, WorkspaceNotifier* workspaces, std::optional<QString> editing,
           QString name, QString color, QString description, QString icon,
           bool pinned) -> QCoro::Task<> {
            try {
                // The id comes from the loaded record. Without one this is a new workspace and is
                // created.
                if (editing)
                    co_await workspaces->updateWorkspace(*editing, name, color, description, icon, pinned);
                else
                    co_await workspaces->createWorkspace(name, color, description, icon, pinned);
            } catch (const std::exception& e) {
                if (self)
                    self->saveFailed(e);
                // Leaves here after a failure, so that the success step below is not reached.
                co_return;
            }
            if (self)
                self->saveSucceeded();
        }(QPointer<WorkspaceAddEditPage>(this), _registry.read(workspaceListProvider),
                        _editing ? std::optional<QString>(_editing->id) : std::nullopt, name, color,
                        description, _icon, _pin->isChecked()),
        QStringLiteral("WorkspaceAddEditPage.save"));
}

// Records the error in the activity log and shows the same message to the user. The log entry is
// started without waiting for it, so the notice appears at once.
void WorkspaceAddEditPage::reportSaveFailure(const std::exception& error) {
    const QString message = QString::fromUtf8(error.what());
    spawn(_registry.read(activityLoggerProvider)
              ->logError(QStringLiteral("Workspace save failed: ") + message, std::nullopt,
                         QStringLiteral("WorkspaceAddEditPage")));
    SnackBar::show(this, t().error() + QStringLiteral(": ") + message, EditorSupport::errorColor,
                   EditorSupport::messageDurationMs);
}

// A new workspace has no id to tell it apart, so all pages for new workspaces share this one fixed
// place.
QString WorkspaceAddEditPage::newWorkspacePlace() {
    return QStringLiteral("workspace:new");
}

// A page editing workspace w1 is placed at the edit route of w1, while a page for a new one uses
// the fixed name. The third value is the place for new workspaces in both cases.
EditorPage::DraftPlace WorkspaceAddEditPage::draftPlace() const {
    // A new workspace is opened from the list, not by a location.
    return {_workspaceId ? routeLocation(RouteId::WorkspaceEdit, {*_workspaceId}) : newWorkspacePlace(),
            _workspaceId, newWorkspacePlace(), QString()};
}
