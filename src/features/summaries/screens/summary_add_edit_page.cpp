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
    , m_summaries(registry.read(summariesProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_summaryId(std::move(summaryId)) {
    spawn(_loadSummary(), QStringLiteral("SummaryAddEditPage._loadSummary"));
}

SummaryAddEditPage::~SummaryAddEditPage() = default;

QString SummaryAddEditPage::pageTitle() const {
    return m_summary ? QStringLiteral("Edit Summary") : QStringLiteral("New Summary");
}

QCoro::Task<> SummaryAddEditPage::_loadSummary() {
    QPointer<SummaryAddEditPage> self(this);
    m_loading = true;
    if (m_summaryId) {
        // Opened before the workspace's summaries were loaded: the store knows it.
        SummariesNotifier* summaries = m_summaries;
        const QList<SummaryModel> loaded = summaries->summariesFor(m_workspaceId);
        const auto read = [summaries](QString id) { return summaries->findSummary(std::move(id)); };
        std::optional<SummaryModel> found = co_await EditorSupport::findRecord(
            loaded, *m_summaryId, read, QStringLiteral("SummaryAddEditPage"),
            m_registry.read(activityLoggerProvider));
        if (!self)
            co_return;
        m_summary = std::move(found);
        m_notFound = !m_summary;
    }
    if (m_summary)
        _importance = m_summary->importance;
    m_loading = false;
    if (m_notFound) {
        showNotFound();
    } else {
        buildForm();
        if (m_summary) {
            _titleCtrl->setText(m_summary->title);
            _descCtrl->setText(m_summary->description.value_or(QString()));
        }
        keepSnapshot();
        showView(m_page);
    }
    finishLoading();
}

void SummaryAddEditPage::firstFrameShown() {
    EditorSupport::registerTitleRule(
        m_registry, this, [this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
        QStringLiteral("summary-title-le"), QStringLiteral("summary_add_edit"),
        QStringLiteral("summary.title"), QStringLiteral("SummaryAddEditPage"));
}

void SummaryAddEditPage::buildForm() {
    const auto [field, focused, text] = EditorSupport::formColors(m_registry);

    m_page = new QWidget(this);
    auto* outer = new QVBoxLayout(m_page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_page);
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
    m_importance = new ThemedDropdown(
        QVariant(_importance), t().importance(), importanceItems(_importance), field, focused, text,
        [this](const QVariant& value) { _importance = value.toString(); }, body);
    column->addWidget(m_importance);
    _descCtrl =
        new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    column->addWidget(_descCtrl);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto* back = new RoundBackButton(m_page);
    back->pinToStart(16, 12);
    useAsBackButton(back);

    m_saveButton = EditorSupport::floatingSaveButton(m_page);
    bindSaveShortcut(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("SummaryAddEditPage._save")); });
    showSaveState();
}

void SummaryAddEditPage::setImportance(const QString& importance) {
    _importance = importance;
    if (m_importance)
        m_importance->setValue(QVariant(importance));
}

void SummaryAddEditPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showSaveState();
}

void SummaryAddEditPage::showSaveState() {
    EditorSupport::updateSaveButton(m_saveButton, m_page, m_summary.has_value(), m_saving);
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
    EditorSupport::reportSaveFailure(this, m_registry.read(activityLoggerProvider),
                                     QStringLiteral("SummaryAddEditPage"),
                                     QStringLiteral("Summary save failed: "), error,
                                     [](const QString& text) { return t().summarySaveFailed(text); });
}

QCoro::Task<> SummaryAddEditPage::_save() {
    if (!canSave() || !EditorSupport::titleRulePasses(m_registry, QStringLiteral("summary-title-le")))
        co_return;
    const QString title = _titleCtrl->text().trimmed();
    if (title.isEmpty())
        co_return;
    if (m_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return;
    }
    QPointer<SummaryAddEditPage> self(this);
    SummariesNotifier* summaries = m_summaries;
    beginSave();
    const SummaryInput input{title, _importance, _descCtrl->text().trimmed(), m_workspaceId};
    try {
        if (m_summary) {
            const QString id = m_summary->id;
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
