/*
 * Runs the editor for one page, new or stored, from loading through editing and saving to leaving.
 * The constructor starts an asynchronous load; the form is built only when that succeeds, so most
 * methods first check _form. Text lives in the input widgets, while sharing flags, token and
 * chosen template live in members that updateSharing and showChosenTemplate mirror into the
 * widgets. _loading and _saving act as gates: while either is set, signals from the inputs do not
 * count as edits. Code that resumes after an await checks that the page still exists before it
 * touches members.
 */
#include "features/pages/screens/page_add_edit_page.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/pages/providers/pages_provider.h"
#include "features/pages/widgets/html_source_field.h"
#include "features/pages/widgets/public_link.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/tab_chain.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/tinted_icon.h"
#include "shared/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {
QLabel* sectionHeading(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Keeps QLabel from guessing that a translated text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(color.name()));
    return label;
}
} // namespace

PageAddEditPage::PageAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> pageId,
                                 QWidget* parent)
    : EditorPage(registry, QStringLiteral("PageAddEditPage"), QStringLiteral("pages"), t().pageNotFound(),
                 parent)
    , _pages(registry.read(pagesProvider))
    , _workspaceId(std::move(workspaceId))
    , _pageId(std::move(pageId)) {
    // No form exists yet, so the chips cannot be built here; _loadPage calls rebuildChips again
    // once it does.
    _loadTemplates();
    spawn(_loadPage(), QStringLiteral("PageAddEditPage._loadPage"));
    // What another device changed shows here, unless the editor holds typing of its own: then
    // both versions are kept and the user is told.
    StoreChanges::followWhenIdle(
        registry.read(databaseProvider), tableBit(TableId::Pages), this,
        [this] { return _loading || _saving; },
        [this] { spawn(reloadIfChangedElsewhere(), QStringLiteral("PageAddEditPage.reload")); });
}

PageAddEditPage::~PageAddEditPage() = default;

void PageAddEditPage::_loadTemplates() {
    bool ok = false;
    const QByteArray json = _registry.read(assetLoaderProvider)->load(kTemplateAsset, &ok);
    // A failed load and a file that does not parse both lead to the built-in templates. A valid
    // file with an empty list is respected and shows no chips.
    const std::optional<QList<PageTemplateInfo>> parsed = ok ? PageRules::parseTemplates(json) : std::nullopt;
    _templates = parsed ? *parsed : PageRules::builtInTemplates();
    rebuildChips();
}

QCoro::Task<> PageAddEditPage::_loadPage() {
    // Opened before the workspace's pages were loaded: the store knows the page.
    PagesNotifier* pages = _pages;
    const QString workspaceId = _workspaceId;
    // Captures copies rather than this, so the read does not depend on the editor, which may be
    // closed while it runs.
    const auto read = [pages, workspaceId](QString id) {
        return pages->findPage(workspaceId, std::move(id));
    };
    const QList<PageModel> known = pages->state().value(workspaceId);
    const bool alive = co_await readRecord(_page, _pageId, known, read);
    // The editor is gone: returning at once keeps the rest from touching its members.
    if (!alive)
        co_return;
    // No form is built in this case and _form stays empty, which is what keeps the other methods
    // from acting on missing inputs. The loaded signal is still sent.
    if (_notFound) {
        showNotFound();
        _loading = false;
        Q_EMIT loaded();
        co_return;
    }
    // Has to come before fillFrom, which writes straight into the title and source fields.
    buildForm();
    if (_page) {
        setSyncedRecord(_page->id);
        fillFrom(*_page);
    }
    // Cleared only after filling, because setting the texts makes the fields report changes that
    // _markDirty would otherwise take for typing. The draft base is kept last, when fields, chips
    // and switches show the loaded state.
    _loading = false;
    setDirty(false);
    rebuildChips();
    updateSharing();
    keepDraftBase();
    showView(_form);
    finishLoading();
    // If the page is not on screen yet, firstFrameShown sets the focus instead.
    if (isVisible())
        focusFirstField();
}

void PageAddEditPage::firstFrameShown() {
    // The navigator gives a page it shows the focus as a whole (Tab would start at Back, and
    // the first Space would leave): the page's first field takes it, unless the user already
    // chose one of the page's fields.
    const QWidget* focused = QApplication::focusWidget();
    // While the load still runs there is no form; _loadPage then sets the focus itself when it
    // finishes.
    if (_form && focused != _title->lineEdit() && focused != _source->editor())
        focusFirstField();
}

void PageAddEditPage::focusFirstField() {
    if (!_form || _loading || _notFound)
        return;
    // A new page starts with its title, a stored one with its text.
    if (_page)
        _source->editor()->setFocus(Qt::OtherFocusReason);
    else
        _title->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QString PageAddEditPage::pageTitle() const {
    return _page ? t().editPage() : t().newPage();
}

// Creates the widgets once, with the colours of the moment, and fills in no page data. The chips
// and the state of the switches are added afterwards by rebuildChips and updateSharing.
void PageAddEditPage::buildForm() {
    const ThemePalette palette = currentViewPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    _field = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    _accent = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    _text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor border = palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77));

    _form = new QWidget(this);

    // Header: back at the start, save at the end.
    auto* header = new QWidget(_form);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 24, 4);
    auto* back = new RoundBackButton(header);
    back->setToolTip(t().tooltipBack());
    useAsBackButton(back);
    headerRow->addWidget(back);
    headerRow->addStretch(1);
    _saveRing = new QProgressBar(header);
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage, as the length of
    // a save is not known.
    _saveRing->setRange(0, 0);
    _saveRing->setTextVisible(false);
    _saveRing->setFixedSize(36, 6);
    _saveRing->hide();
    headerRow->addWidget(_saveRing);
    _save = new QPushButton(header);
    bindSaveShortcut(_save);
    _save->setCursor(Qt::PointingHandCursor);
    // The icon is tinted with the colour chosen to read on the accent, the same one the button's
    // text uses, and drawn for the screen's pixel ratio so that it stays sharp.
    _save->setIcon(QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-save.svg"), textOnTint(_accent), 20,
                                    devicePixelRatioF())));
    _save->setText(t().save());
    _save->setToolTip(t().save());
    _save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 16px;"
                       " padding: 8px 18px; font-weight: 600; } QPushButton:disabled { background: %2; }"
                       " QPushButton:focus { border: 2px solid %3; }")
            .arg(_accent.name(), _field.name(), textOnTint(_accent).name()));
    connect(_save, &QPushButton::clicked, this,
            [this] { spawn(_savePage(), QStringLiteral("PageAddEditPage._savePage")); });
    headerRow->addWidget(_save);

    const EditorSupport::ScrollingForm form =
        EditorSupport::scrollingForm(_form, QMargins(24, 8, 24, 32), 12);
    // Goes into the outer layout above the form, not into the column of fields, so Back and Save
    // are not part of what scrolls.
    form.outer->insertWidget(0, header);
    QVBoxLayout* column = form.column;
    QWidget* body = column->parentWidget();

    _title =
        new ThemedTextField(t().pageTitle(), _field, _accent, _text, std::nullopt, 1, false, nullptr, body);
    _title->limitTo(TextCaps::madeCap(u"title"));
    connect(_title, &ThemedTextField::textChanged, this, &PageAddEditPage::_markDirty);
    column->addWidget(_title);

    column->addWidget(sectionHeading(t().selectTemplate(), _text, body));
    // The chips wrap onto more rows rather than scroll, so none is ever cut off.
    _chipRow = new QWidget(body);
    _chipRow->setObjectName(QStringLiteral("templateChips"));
    _chipRow->setAutoFillBackground(false);
    auto* chips = new FlowLayout(_chipRow, 8, false);
    chips->setContentsMargins(0, 4, 0, 4);
    column->addWidget(_chipRow);

    column->addWidget(sectionHeading(t().htmlContent(), _text, body));
    _source = new HtmlSourceField({_text, border, _accent}, body);
    _source->setFixedHeight(350);
    _source->editor()->setAccessibleName(t().htmlContent());
    // Uses its own cap, separate from the title's; both come from TextCaps by field name.
    InputCap::limit(_source->editor(), TextCaps::madeCap(u"html_content"));
    connect(_source, &HtmlSourceField::textChanged, this, &PageAddEditPage::_markDirty);
    column->addWidget(_source);

    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would draw
    // a border around the labels inside. HexArgb keeps the alpha, so the fallback border (128,
    // 128, 128, 77) becomes #4d808080, about 30 percent opaque; the plain name() would make it
    // solid.
    const QString boxStyle = QStringLiteral("QFrame#switchBox { border: 1px solid %1; border-radius: 12px; }")
                                 .arg(border.name(QColor::HexArgb));
    const QString switchStyle =
        QStringLiteral("QCheckBox { color: %1; font-size: 15px; font-weight: 600; spacing: 10px; }")
            .arg(_text.name());
    auto* publicBox = new QFrame(body);
    publicBox->setObjectName(QStringLiteral("switchBox"));
    publicBox->setStyleSheet(boxStyle);
    auto* publicColumn = new QVBoxLayout(publicBox);
    auto* publicSwitch = new ToggleSwitch(t().makePublic(), publicBox);
    publicSwitch->setTrackAtEnd(true);
    publicSwitch->setTrackColors(_accent, QColor(0x9E, 0x9E, 0x9E));
    _publicSwitch = publicSwitch;
    _publicSwitch->setStyleSheet(switchStyle);
    _publicSwitch->setCursor(Qt::PointingHandCursor);
    // toggled fires for setChecked as well as for the user, which is why updateSharing blocks the
    // signals while it sets the switches.
    connect(_publicSwitch, &QCheckBox::toggled, this, &PageAddEditPage::setPublic);
    publicColumn->addWidget(_publicSwitch);
    auto* hint = new QLabel(t().publicPageHint(), publicBox);
    // Softer than the switch, but readable on the page under the box.
    const QColor page = currentViewPalette(_registry).color(QStringLiteral("color-primary-700"), Qt::white);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                            .arg(readableOn(page, withOpacity(_text, 0.7)).name(QColor::HexArgb)));
    hint->setWordWrap(true);
    publicColumn->addWidget(hint);
    column->addWidget(publicBox);

    _communityBox = new QFrame(body);
    _communityBox->setObjectName(QStringLiteral("switchBox"));
    _communityBox->setStyleSheet(boxStyle);
    auto* communityColumn = new QVBoxLayout(_communityBox);
    auto* communitySwitch = new ToggleSwitch(t().showInCommunity(), _communityBox);
    communitySwitch->setTrackAtEnd(true);
    communitySwitch->setTrackColors(_accent, QColor(0x9E, 0x9E, 0x9E));
    _communitySwitch = communitySwitch;
    _communitySwitch->setStyleSheet(switchStyle);
    _communitySwitch->setCursor(Qt::PointingHandCursor);
    connect(_communitySwitch, &QCheckBox::toggled, this, &PageAddEditPage::setCommunityVisible);
    communityColumn->addWidget(_communitySwitch);
    column->addWidget(_communityBox);

    _linkBox = new QFrame(body);
    _linkBox->setObjectName(QStringLiteral("switchBox"));
    _linkBox->setStyleSheet(boxStyle);
    auto* linkRow = new QHBoxLayout(_linkBox);
    _linkLabel = new QLabel(_linkBox);
    _linkLabel->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    _linkLabel->setFont(mono);
    _linkLabel->setStyleSheet(QStringLiteral("color: %1;").arg(_text.name()));
    // The label's own text width is ignored, so a long link is cut off instead of widening the
    // form. The tooltip set in updateSharing carries the whole link.
    _linkLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linkRow->addWidget(_linkLabel, 1);
    _copy = new QToolButton(_linkBox);
    _copy->setCursor(Qt::PointingHandCursor);
    _copy->setAutoRaise(true);
    _copy->setText(t().copyLink());
    _copy->setToolTip(t().copyLink());
    _copy->setAccessibleName(t().copyLink());
    _copy->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/ui/icon-share.svg"), _text, 18, devicePixelRatioF())));
    connect(_copy, &QToolButton::clicked, this, &PageAddEditPage::copyLink);
    linkRow->addWidget(_copy);
    column->addWidget(_linkBox);
    column->addStretch(1);
    // A first order without templates; rebuildChips later puts the chips in after the title.
    setTabOrder(_title, _source->editor());
}

// Runs once before the form exists, where it does nothing, and again after the load. The old chips
// are deleted immediately, so it must not be called from a chip's own signal.
void PageAddEditPage::rebuildChips() {
    if (!_chipRow)
        return;
    QLayout* row = _chipRow->layout();
    qDeleteAll(_chips);
    _chips.clear();
    for (const PageTemplateInfo& info : std::as_const(_templates)) {
        const QString label = PageRules::templateLabel(info);
        auto* chip = new QPushButton(label, _chipRow);
        chip->setCheckable(true);
        // Set before the connection below is made, so showing the initial choice does not count as
        // choosing. An empty selection equals no id and leaves the chip unchecked.
        chip->setChecked(_selectedTemplateId == info.id);
        chip->setEnabled(!_saving);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("templateId", info.id);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                           " border-radius: 16px; padding: 6px 14px; }"
                           "QPushButton:checked { background: %2; color: %3; font-weight: 600; }"
                           "QPushButton:focus { border: 2px solid %1; }")
                .arg(_text.name(), _accent.name(), textOnTint(_accent).name()));
        // The handler outlives this loop and the reference into _templates, so it needs its own
        // copy of the id.
        const QString id = info.id;
        // Follows the chip's state rather than its clicks, so that a screen reader's toggle (which
        // flips the chip without a click) chooses or drops the template too.
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) {
            // Acts only when chip and selection disagree. With B chosen, a click on A checks A
            // while B is still selected, so A is selected; showChosenTemplate then unchecks B,
            // whose state now agrees, and nothing more happens. Without the test that second
            // signal would select B again.
            if (on != (_selectedTemplateId == id))
                selectTemplate(id);
        });
        // A chosen chip's text is bold: the chip is wide enough for that from the start.
        QFont bold = chip->font();
        bold.setWeight(QFont::DemiBold);
        // Adds 36 pixels to the bold text: 14 of padding on each side, 2 of focus border on each
        // side and 4 to spare. The width therefore does not jump when the chip is checked or
        // focused.
        chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(label) + 2 * 14 + 2 * 2 + 4);
        row->addWidget(chip);
        _chips << chip;
    }
    // Tab goes from the title to the templates, which come in after the form was built.
    if (_title)
        chainTabOrder(_title->lineEdit(), QList<QWidget*>(_chips.cbegin(), _chips.cend()));
}

// Finds the chip by the property set in rebuildChips and returns null when there is none. The
// pointer is good only until the chips are rebuilt.
QPushButton* PageAddEditPage::templateChip(const QString& id) const {
    for (QPushButton* chip : _chips) {
        if (chip->property("templateId").toString() == id)
            return chip;
    }
    return nullptr;
}

void PageAddEditPage::selectTemplate(const QString& id) {
    if (_saving || _loading || _notFound) {
        // The chip has already flipped itself when this is called, so a refused choice has to be
        // turned back visibly.
        showChosenTemplate();
        return;
    }
    if (_selectedTemplateId == id) {
        // Deselecting keeps the text.
        _selectedTemplateId.reset();
        setDirty(true);
    } else {
        for (const PageTemplateInfo& info : std::as_const(_templates)) {
            if (info.id != id)
                continue;
            // Remembered together with the text, because Undo has to bring back both.
            const std::optional<QString> previousTemplate = _selectedTemplateId;
            _selectedTemplateId = id;
            // Marked before the text is replaced, so the change signal of the source field finds
            // the page dirty already and _markDirty has nothing to do.
            setDirty(true);
            // What the user wrote is one Ctrl+Z away: the template replaces it as one undoable
            // step, and the page says that it did, with Undo beside it.
            const QString previous = _source->text();
            _source->replaceText(info.html);
            // Nothing worth restoring was there if the field held only white space, so no Undo is
            // offered.
            if (!previous.trimmed().isEmpty()) {
                SnackBar::showWithAction(
                    this, t().templateApplied(), t().undo(),
                    [self = QPointer<PageAddEditPage>(this), previous, previousTemplate] {
                        // The message can still be on show after the editor is closed; the guarded
                        // pointer is then null and Undo does nothing.
                        if (self)
                            self->restoreBeforeTemplate(previous, previousTemplate);
                    });
            }
        }
    }
    // Unchecks the chip chosen before, and also corrects a chip whose id matched no template.
    showChosenTemplate();
}

// The selection decides and the chips follow. A stored template id that no longer has a template
// leaves every chip unchecked, but the id itself stays selected.
void PageAddEditPage::showChosenTemplate() {
    for (QPushButton* chip : std::as_const(_chips))
        chip->setChecked(_selectedTemplateId == chip->property("templateId").toString());
}

void PageAddEditPage::restoreBeforeTemplate(const QString& html, const std::optional<QString>& templateId) {
    // Undo may be pressed after a save has begun; changing the text then would leave the editor
    // showing something other than what is being saved.
    if (_saving || _loading || _notFound)
        return;
    _source->replaceText(html);
    _selectedTemplateId = templateId;
    setDirty(true);
    showChosenTemplate();
}

// Once dirty, further typing returns early, so sync is told about the first edit and not about
// each keystroke.
void PageAddEditPage::_markDirty() {
    if (_isDirty || _loading || _saving)
        return;
    setDirty(true);
}

// Sets the texts and the members but not the chips or switches; callers follow up with the methods
// that show those. They also hold _loading during the call, as setText raises change signals.
void PageAddEditPage::fillFrom(const PageModel& page) {
    _title->setText(page.title);
    _source->setText(page.htmlContent);
    _isPublic = page.isPublic;
    _communityVisible = page.communityVisible;
    _publicToken = page.publicToken;
    _selectedTemplateId = page.templateId;
}

// Every change of the flag goes through here, so that the editor and sync do not disagree about
// unsaved work.
void PageAddEditPage::setDirty(bool dirty) {
    _isDirty = dirty;
    // A pull that changes this page meanwhile keeps the other device's version as a copy
    // instead of replacing the one under the editor.
    tellSyncOfChanges(dirty);
}

// The conditions are checked before the read and again after it, since the user can type or save
// while it is suspended. Comparing the stored page with _page skips store changes that did not
// alter this one, which would otherwise reset the fields for nothing.
QCoro::Task<> PageAddEditPage::reloadIfChangedElsewhere() {
    if (!_page || !_form || _isDirty || _saving || _loading)
        co_return;
    QPointer<PageAddEditPage> self(this);
    std::optional<PageModel> stored;
    try {
        stored = co_await _pages->findPage(_workspaceId, _page->id);
    } catch (const std::exception& e) {
        // A failed read is only logged: the editor keeps the version it shows.
        qWarning("Page reload failed: %s", e.what());
        co_return;
    }
    // Typing that began meanwhile wins: the pulled version stays in the store for later.
    if (!self || !stored || *stored == *_page || _isDirty || _saving || _loading)
        co_return;
    // Held while the fields are refilled, so the incoming version is not mistaken for typing.
    // There is no await before it is cleared, so nothing can see it half done.
    _loading = true;
    _page = stored;
    fillFrom(*stored);
    _loading = false;
    showChosenTemplate();
    updateSharing();
    // The version just shown becomes the new base, so it does not look like an unsaved draft.
    keepDraftBase();
}

// Going private resets the community flag to true. A public page hidden from the community that is
// switched off and on again therefore comes back as visible there.
void PageAddEditPage::setPublic(bool on) {
    if (_saving || !_form)
        return;
    // Compared before the member is overwritten; afterwards the two would be equal and no change
    // would be noticed.
    const bool changed = on != _isPublic;
    _isPublic = on;
    if (!on)
        _communityVisible = true;
    // A change of sharing is a change like any other: leaving asks, and saving keeps it.
    if (changed && !_loading)
        setDirty(true);
    updateSharing();
}

void PageAddEditPage::setCommunityVisible(bool on) {
    if (_saving || !_form)
        return;
    // The same order matters here: the comparison needs the old value.
    if (on != _communityVisible && !_loading)
        setDirty(true);
    _communityVisible = on;
    updateSharing();
}

// Copies the sharing members into the widgets and decides which boxes show.
void PageAddEditPage::updateSharing() {
    if (!_form)
        return;
    // Unblocked, unchecking the public switch would call setPublic(false), which sets
    // _communityVisible to true and would overwrite a stored false before the next line shows it.
    const QSignalBlocker a(_publicSwitch);
    const QSignalBlocker b(_communitySwitch);
    _publicSwitch->setChecked(_isPublic);
    _communitySwitch->setChecked(_communityVisible);
    _communityBox->setVisible(_isPublic);
    // A page just made public has no token, so its link box stays hidden until a reload brings
    // one. The token is not cleared when the switch goes off, so switching back on before saving
    // shows the same link again.
    const bool hasLink = _isPublic && _publicToken && !_publicToken->isEmpty();
    _linkBox->setVisible(hasLink);
    if (hasLink) {
        const QString link = publicLinkOf(_registry, QStringLiteral("page"), *_publicToken);
        _linkLabel->setText(link);
        _linkLabel->setToolTip(link);
    }
}

void PageAddEditPage::copyLink() {
    if (!_publicToken || _publicToken->isEmpty())
        return;
    copyPublicLink(_registry, this, QStringLiteral("page"), *_publicToken);
}

// Brings the controls in line with _saving, so it has to be called after that flag changes, in
// both directions.
void PageAddEditPage::showSaveState() {
    if (!_form)
        return;
    _save->setEnabled(!_saving);
    _saveRing->setVisible(_saving);
    _title->setEnabled(!_saving);
    _source->setEnabled(!_saving);
    _publicSwitch->setEnabled(!_saving);
    _communitySwitch->setEnabled(!_saving);
    for (QPushButton* chip : std::as_const(_chips))
        chip->setEnabled(!_saving);
}

QCoro::Task<> PageAddEditPage::_savePage() {
    if (!canSave())
        co_return;
    // Checked before beginSave, so a refused title leaves the page editable with nothing to roll
    // back. A title of blanks only counts as empty.
    const QString title = _title->text().trimmed();
    if (title.isEmpty()) {
        SnackBar::show(this, t().enterPageTitle());
        co_return;
    }
    QPointer<PageAddEditPage> self(this);
    beginSave();
    QString html = _source->text().trimmed();
    // A page without text is stored as an empty paragraph rather than as an empty string.
    if (html.isEmpty())
        html = QStringLiteral("<p></p>");
    try {
        // The loaded record, not the id the editor was opened with, decides between creating and
        // updating.
        if (!_page) {
            co_await _pages->addPage(_workspaceId, title, html, _isPublic, _communityVisible,
                                     _selectedTemplateId);
        } else {
            PageChanges changes{title, html, _communityVisible, _selectedTemplateId};
            co_await _pages->updatePage(_page->id, _workspaceId, _isPublic, changes);
        }
        // The editor may have been closed during the write. The page is saved by then; only the
        // feedback is dropped.
        if (!self)
            co_return;
        // Cleared before navigating, so that leaving does not ask about changes that were just
        // saved. _saving must also be false before showSaveState reads it.
        setDirty(false);
        _saving = false;
        showSaveState();
        SnackBar::show(this, t().pageSaved());
        Q_EMIT saved();
        // Leaves from the event loop instead of from inside this coroutine, which has then
        // finished and no longer uses the page. As this is the timer's context, the call is
        // dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] { navigateBack(); });
        co_return;
    } catch (const std::exception& e) {
        // An exception can also arrive after the editor is gone; there is nobody left to tell
        // then.
        if (self)
            saveFailed(e);
    }
}

void PageAddEditPage::reportSaveFailure(const std::exception& error) {
    SnackBar::show(this, t().pageSaveError(QStringLiteral("Exception: ") + QString::fromUtf8(error.what())),
                   EditorSupport::errorColor);
}

EditorPage::DraftPlace PageAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::PageAdd, RouteId::PageEdit, _workspaceId, _pageId);
}

// Flattens the editor into strings: flags become "1" or empty, and no template becomes empty.
// showDraft reads these same keys and encodings, so the two must change together. Before the form
// exists there is nothing to keep.
EditorFields::Values PageAddEditPage::draftValues() const {
    if (!_form)
        return {};
    return {{QStringLiteral("title"), _title->text()},
            {QStringLiteral("html"), _source->text()},
            {QStringLiteral("public"), _isPublic ? QStringLiteral("1") : QString()},
            {QStringLiteral("community"), _communityVisible ? QStringLiteral("1") : QString()},
            {QStringLiteral("template"), _selectedTemplateId.value_or(QString())}};
}

void PageAddEditPage::showDraft(const EditorFields::Values& draft) {
    if (!_form)
        return;
    // The inputs the draft names only: the others show the page as it is now.
    const auto given = [&draft](const char* name) { return draft.constFind(QLatin1String(name)); };
    if (const auto title = given("title"); title != draft.cend())
        _title->setText(*title);
    if (const auto html = given("html"); html != draft.cend())
        _source->setText(*html);
    // Public has to be restored before community: setPublic(false) sets the community flag to
    // true, so in the other order a drafted "not in community" would be lost.
    if (const auto shared = given("public"); shared != draft.cend())
        setPublic(!shared->isEmpty());
    if (const auto community = given("community"); community != draft.cend())
        setCommunityVisible(!community->isEmpty());
    if (const auto templateId = given("template"); templateId != draft.cend()) {
        // An empty string stands for no template, so it becomes an empty optional instead of an id
        // that matches nothing.
        _selectedTemplateId = templateId->isEmpty() ? std::nullopt : std::optional<QString>(*templateId);
        showChosenTemplate();
    }
    // Set explicitly, because the steps above need not do it: a draft that differs only in its
    // template raises no change signal from the fields.
    setDirty(true);
}
