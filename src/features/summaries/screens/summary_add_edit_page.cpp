#include "features/summaries/screens/summary_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/summaries/providers/summary_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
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
    : EditorPage(registry, QStringLiteral("SummaryAddEditPage"), t().summaryNotFound(), parent)
    , _summaries(registry.read(summariesProvider))
    , _workspaceId(std::move(workspaceId))
    , _summaryId(std::move(summaryId)) {
    spawn(_loadSummary(), QStringLiteral("SummaryAddEditPage._loadSummary"));
}

SummaryAddEditPage::~SummaryAddEditPage() = default;

QString SummaryAddEditPage::pageTitle() const {
    return _summary ? QStringLiteral("Edit Summary") : QStringLiteral("New Summary");
}

QCoro::Task<> SummaryAddEditPage::_loadSummary() {
    QPointer<SummaryAddEditPage> self(this);
    _loading = true;
    if (_summaryId) {
        // Opened before the workspace's summaries were loaded: the store knows it.
        SummariesNotifier* summaries = _summaries;
        const QList<SummaryModel> loaded = summaries->summariesFor(_workspaceId);
        const auto read = [summaries](QString id) { return summaries->findSummary(std::move(id)); };
        std::optional<SummaryModel> found = co_await EditorSupport::findRecord(
            loaded, *_summaryId, read, QStringLiteral("SummaryAddEditPage"),
            _registry.read(activityLoggerProvider));
        if (!self)
            co_return;
        _summary = std::move(found);
        _notFound = !_summary;
    }
    if (_summary)
        _importance = _summary->importance;
    _loading = false;
    if (_notFound) {
        showNotFound();
    } else {
        buildForm();
        if (_summary) {
            _titleCtrl->setText(_summary->title);
            _descCtrl->setText(_summary->description.value_or(QString()));
        }
        keepSnapshot();
        showView(_page);
    }
    finishLoading();
}

void SummaryAddEditPage::firstFrameShown() {
    EditorSupport::registerTitleRule(
        _registry, this, [this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
        QStringLiteral("summary-title-le"), QStringLiteral("summary_add_edit"),
        QStringLiteral("summary.title"), QStringLiteral("SummaryAddEditPage"));
}

void SummaryAddEditPage::buildForm() {
    const auto [field, focused, text] = EditorSupport::formColors(_registry);

    _page = new QWidget(this);
    auto* outer = new QVBoxLayout(_page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(_page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, RoundBackButton::kClearance, 24, 96);
    column->setSpacing(14);
    _titleCtrl =
        new ThemedTextField(t().title(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    column->addWidget(_titleCtrl);
    _importanceDropdown = new ThemedDropdown(
        QVariant(_importance), t().importance(), importanceItems(_importance), field, focused, text,
        [this](const QVariant& value) { _importance = value.toString(); }, body);
    column->addWidget(_importanceDropdown);
    _descCtrl =
        new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    column->addWidget(_descCtrl);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto* back = new RoundBackButton(_page);
    back->pinToStart(16, 12);
    useAsBackButton(back);

    _saveButton = EditorSupport::floatingSaveButton(_page);
    bindSaveShortcut(_saveButton);
    connect(_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("SummaryAddEditPage._save")); });
    showSaveState();
}

void SummaryAddEditPage::setImportance(const QString& importance) {
    _importance = importance;
    if (_importanceDropdown)
        _importanceDropdown->setValue(QVariant(importance));
}

void SummaryAddEditPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showSaveState();
}

void SummaryAddEditPage::showSaveState() {
    EditorSupport::updateSaveButton(_saveButton, _page, _summary.has_value(), _saving);
}

QString SummaryAddEditPage::snapshot() const {
    if (!_titleCtrl)
        return {};
    return QStringList{_titleCtrl->text(), _importance, _descCtrl->text()}.join(QChar(0x1F));
}

bool SummaryAddEditPage::hasUnsavedChanges() const {
    return snapshotChanged();
}

void SummaryAddEditPage::reportSaveFailure(const std::exception& error) {
    EditorSupport::reportSaveFailure(this, _registry.read(activityLoggerProvider),
                                     QStringLiteral("SummaryAddEditPage"),
                                     QStringLiteral("Summary save failed: "), error,
                                     [](const QString& text) { return t().summarySaveFailed(text); });
}

QCoro::Task<> SummaryAddEditPage::_save() {
    if (!canSave() || !EditorSupport::titleRulePasses(_registry, QStringLiteral("summary-title-le")))
        co_return;
    const QString title = _titleCtrl->text().trimmed();
    if (title.isEmpty())
        co_return;
    if (_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return;
    }
    QPointer<SummaryAddEditPage> self(this);
    SummariesNotifier* summaries = _summaries;
    beginSave();
    const SummaryInput input{title, _importance, _descCtrl->text().trimmed(), _workspaceId};
    try {
        if (_summary) {
            const QString id = _summary->id;
            co_await summaries->updateSummary(id, input);
        } else {
            co_await summaries->addSummary(input);
        }
        if (self)
            saveSucceeded();
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
    }
}
