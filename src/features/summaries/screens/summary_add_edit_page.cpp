/*
 * Runs the editor page for one summary, either new or existing. The constructor starts
 * _loadSummary, which reads the record, builds the form, fills it and then registers the fields
 * under their names. Saving goes through _save: a new summary is added, while an existing one is
 * read again and only the fields the user changed are laid over it. The loaded _summary decides
 * between the two cases, and the importance lives in _importance, which the dropdown and the form
 * share.
 */
#include "features/summaries/screens/summary_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/summaries/providers/summary_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The first part of each item is the stored English value and the second the translated label. For
// "Standard" the list has three items; for a value such as "Urgent" it has four, the last showing
// "Urgent" untranslated.
QList<ThemedDropdown::Item> importanceItems(const QString& current) {
    QList<ThemedDropdown::Item> items{{QStringLiteral("Spotlight"), t().spotlight()},
                                      {QStringLiteral("Standard"), t().standard()},
                                      {QStringLiteral("Side Quest"), t().sideQuest()}};
    // A value that came from elsewhere is listed as it is, so the page shows and keeps it.
    if (current != QLatin1String("Spotlight") && current != QLatin1String("Standard") &&
        current != QLatin1String("Side Quest"))
        items.append({current, current});
    return items;
}
} // namespace

SummaryAddEditPage::SummaryAddEditPage(Registry& registry, QString workspaceId,
                                       std::optional<QString> summaryId, QWidget* parent)
    : EditorPage(registry, QStringLiteral("SummaryAddEditPage"), QStringLiteral("calendar_summaries"),
                 t().summaryNotFound(), parent,
                 {QStringLiteral("Summary save failed: "),
                  [](const QString& failure) { return t().summarySaveFailed(failure); }})
    , _summaries(registry.read(summariesProvider))
    , _workspaceId(std::move(workspaceId))
    , _summaryId(std::move(summaryId)) {
    // A constructor cannot wait, so the load runs as a spawned task and the form does not exist
    // until it has finished. Code that may run earlier has to check the field pointers for null.
    spawn(_loadSummary(), QStringLiteral("SummaryAddEditPage._loadSummary"));
}

SummaryAddEditPage::~SummaryAddEditPage() = default;

// Goes by the loaded record, not by the id the page was opened with, so it gives the title for a
// new summary until _summary is filled.
QString SummaryAddEditPage::pageTitle() const {
    return _summary ? t().editSummary() : t().newSummary();
}

QCoro::Task<> SummaryAddEditPage::_loadSummary() {
    // Opened before the workspace's summaries were loaded: the store knows it.
    SummariesNotifier* summaries = _summaries;
    // Captures the notifier pointer rather than this, so the read does not depend on the page
    // staying open.
    const auto read = [summaries](QString id) { return summaries->findSummary(std::move(id)); };
    const QList<SummaryModel> loaded = summaries->summariesFor(_workspaceId);
    // False means the page went away during the wait, so no member may be touched after it.
    const bool alive = co_await readRecord(_summary, _summaryId, loaded, read);
    if (!alive)
        co_return;
    // The importance has to be set before buildForm runs, because the dropdown is created from it.
    // The two text fields are filled after buildForm, once they exist.
    if (_summary) {
        setSyncedRecord(_summary->id);
        _importance = _summary->importance;
    }
    showLoaded([this] {
        buildForm();
        if (_summary) {
            _titleCtrl->setText(_summary->title);
            _descCtrl->setText(_summary->description.value_or(QString()));
        }
        // Must follow buildForm, as it hands over the pointers to the fields created there.
        nameFields();
        return _page;
    });
}

// The keys must match the names given in nameFields, so that stored values and form fields can be
// paired.
EditorFields::Values SummaryAddEditPage::values(const SummaryModel& summary) {
    return {{QStringLiteral("title"), summary.title},
            {QStringLiteral("importance"), summary.importance},
            {QStringLiteral("description"), summary.description.value_or(QString())}};
}

void SummaryAddEditPage::nameFields() {
    fields().addText(QStringLiteral("title"), _titleCtrl);
    // The importance has no text field, so it is registered with its own getter and setter. The
    // setter rebuilds the item list as well, since the new value may not be among the present
    // items.
    fields().add(
        QStringLiteral("importance"), [this] { return _importance; },
        [this](const QString& v) {
            // A value from elsewhere is listed as it is.
            _importance = v;
            _importanceDropdown->setItems(importanceItems(v), QVariant(v));
        });
    fields().addText(QStringLiteral("description"), _descCtrl);
}

// Needs a loaded summary, as it takes the id from _summary without a check. The result is empty
// when the record is no longer stored.
QCoro::Task<std::optional<EditorFields::Values>> SummaryAddEditPage::storedValues() {
    const std::optional<SummaryModel> stored = co_await _summaries->findSummary(_summary->id);
    if (!stored)
        co_return std::nullopt;
    co_return values(*stored);
}

void SummaryAddEditPage::firstFrameShown() {
    // The title is read through a function, so the rule sees the current text. It yields an empty
    // string while the form is not built yet.
    EditorSupport::registerTitleRule(
        _registry, this, [this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
        QStringLiteral("summary-title-le"), QStringLiteral("summary_add_edit"),
        QStringLiteral("summary.title"), QStringLiteral("SummaryAddEditPage"));
}

void SummaryAddEditPage::buildForm() {
    const auto [field, focused, text] = EditorSupport::formColors(_registry);

    _page = new QWidget(this);
    QVBoxLayout* column =
        EditorSupport::scrollingForm(_page, QMargins(24, RoundBackButton::kClearance, 24, 96), 14).column;
    // The fields are parented to the widget that holds the column, which is the body of the
    // scrolling form and not the page itself.
    QWidget* body = column->parentWidget();
    _titleCtrl =
        new ThemedTextField(t().title(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    _titleCtrl->limitTo(TextCaps::madeCap(u"title"));
    setFirstField(_titleCtrl->lineEdit());
    column->addWidget(_titleCtrl);
    // A choice made by the user is written straight to _importance, which is what _save reads
    // later.
    _importanceDropdown = new ThemedDropdown(
        QVariant(_importance), t().importance(), importanceItems(_importance), field, focused, text,
        [this](const QVariant& value) { _importance = value.toString(); }, body);
    column->addWidget(_importanceDropdown);
    _descCtrl =
        new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    _descCtrl->limitTo(TextCaps::madeCap(u"description"));
    column->addWidget(_descCtrl);
    column->addStretch(1);

    addBackButton(_page);
    _saveButton =
        addFloatingSaveButton(_page, [this] { spawn(_save(), QStringLiteral("SummaryAddEditPage._save")); });
    // Called last, because it updates the save button created just above.
    showSaveState();
}

// The value is kept even before the form exists; buildForm then creates the dropdown with it.
void SummaryAddEditPage::setImportance(const QString& importance) {
    _importance = importance;
    if (_importanceDropdown)
        _importanceDropdown->setValue(QVariant(importance));
}

void SummaryAddEditPage::showSaveState() {
    EditorSupport::updateSaveButton(_saveButton, _page, _summary.has_value(), _saving);
}

QCoro::Task<> SummaryAddEditPage::_save() {
    const std::optional<QString> title = titleToSave(_titleCtrl ? _titleCtrl->text() : QString(),
                                                     _workspaceId, QStringLiteral("summary-title-le"));
    // Without a title to save the method ends here, before anything is written. It also comes
    // before _descCtrl is used, which has no null check of its own.
    if (!title)
        co_return;
    const SummaryInput input{*title, _importance, _descCtrl->text().trimmed(), _workspaceId};
    // The captures of a lambda coroutine live in the lambda object, not in the coroutine. Keeping
    // it as a named local holds them in this frame until runSave has finished.
    const auto write = [this, input]() -> QCoro::Task<> {
        if (!_summary) {
            co_await _summaries->addSummary(input);
            co_return;
        }
        // What the user changed, over the summary as stored now: another device's change to the
        // rest, pulled meanwhile, stays.
        QPointer<SummaryAddEditPage> self(this);
        SummariesNotifier* summaries = _summaries;
        const QString id = _summary->id;
        const std::optional<SummaryModel> stored = co_await summaries->findSummary(id);
        // The page may have been closed during the read. The fields below belong to it, so the
        // save stops here and writes nothing.
        if (!self)
            co_return;
        // Starts from the form and puts the stored value back for each field the user left alone.
        // If the user changed only the title while a sync brought in a new description, the result
        // has the user's title and the new description. An untouched description also keeps its
        // outer spaces, as the trimmed text is replaced.
        SummaryInput merged = input;
        if (stored) {
            if (!fields().changed(QStringLiteral("title")))
                merged.title = stored->title;
            if (!fields().changed(QStringLiteral("importance")))
                merged.importance = stored->importance;
            if (!fields().changed(QStringLiteral("description")))
                merged.description = stored->description.value_or(QString());
        }
        // When the summary is no longer stored, merged is still the plain form input, and the
        // update of an unknown id writes nothing.
        co_await summaries->updateSummary(id, merged);
    };
    co_await runSave(write);
}

// Uses the id the page was opened with instead of the loaded record, so the answer does not wait
// for the load.
EditorPage::DraftPlace SummaryAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::SummaryAdd, RouteId::SummaryEdit, _workspaceId, _summaryId);
}
