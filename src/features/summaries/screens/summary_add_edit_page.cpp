#include "features/summaries/screens/summary_add_edit_page.h"

#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/managers/validator_manager.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/settings/widgets/settings_ui.h"
#include "features/summaries/providers/summary_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QWidget* busyIndicator(QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* ring = new QProgressBar(host);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    auto* column = new QVBoxLayout(host);
    column->addWidget(ring, 0, Qt::AlignCenter);
    return host;
}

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

SummaryAddEditPage::SummaryAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> summaryId,
                                       QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_summaries(registry.read(summariesProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_summaryId(std::move(summaryId))
    , m_confirmDiscard(EditorSupport::confirmDiscard)
    , m_stack(new QStackedLayout(this))
    , m_loadingView(busyIndicator(this))
    , m_notFoundView(new QWidget(this)) {
    setObjectName(QStringLiteral("SummaryAddEditPage"));
    m_stack->addWidget(m_loadingView);
    auto* notFoundColumn = new QVBoxLayout(m_notFoundView);
    auto* missing = new QLabel(t().summaryNotFound(), m_notFoundView);
    missing->setAlignment(Qt::AlignCenter);
    auto* back = new QPushButton(t().tooltipBack(), m_notFoundView);
    connect(back, &QPushButton::clicked, this, [this] { navigateBack(); });
    notFoundColumn->addStretch(1);
    notFoundColumn->addWidget(missing);
    notFoundColumn->addWidget(back, 0, Qt::AlignCenter);
    notFoundColumn->addStretch(1);
    m_stack->addWidget(m_notFoundView);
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
        for (const SummaryModel& summary : m_summaries->summariesFor(m_workspaceId)) {
            if (summary.id == *m_summaryId)
                m_summary = summary;
        }
        // Opened before the workspace's summaries were loaded: the store knows it.
        if (!m_summary) {
            std::optional<SummaryModel> stored;
            try {
                stored = co_await m_summaries->findSummary(*m_summaryId);
            } catch (const std::exception& e) {
                spawn(UserActivityLogger::instance().logError(QString::fromUtf8(e.what()), std::nullopt,
                                                              QStringLiteral("SummaryAddEditPage")));
            }
            if (!self)
                co_return;
            m_summary = stored;
        }
        m_notFound = !m_summary;
    }
    if (m_summary)
        _importance = m_summary->importance;
    m_loading = false;
    if (m_notFound) {
        m_stack->setCurrentWidget(m_notFoundView);
    } else {
        buildForm();
        if (m_summary) {
            _titleCtrl->setText(m_summary->title);
            _descCtrl->setText(m_summary->description.value_or(QString()));
        }
        m_initial = snapshot();
        m_stack->setCurrentWidget(m_page);
    }
    if (m_shown)
        m_registry.read(titleBarProvider)->set(pageTitle());
    Q_EMIT loaded();
}

void SummaryAddEditPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_loading)
            m_registry.read(titleBarProvider)->set(pageTitle());
        try {
            m_registry.read(appManagersProvider)
                ->validatorManager()
                ->registerWidget([this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
                                 QStringLiteral("summary-title-le"), QStringLiteral("summary_add_edit"),
                                 EditorSupport::messageSink(this), QStringLiteral("summary.title"));
        } catch (const std::exception& e) {
            spawn(UserActivityLogger::instance().logError(QString::fromUtf8(e.what()), std::nullopt,
                                                          QStringLiteral("SummaryAddEditPage")));
        }
    });
}

void SummaryAddEditPage::buildForm() {
    const ThemePalette palette = safeGetPalette(m_registry.read(allPalettesProvider)->palettes(),
                                                m_registry.read(currentPaletteIdProvider)->state(),
                                                BuiltInPalettes::dovizedi());
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const QColor field = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    const QColor focused = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);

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
    _titleCtrl = new ThemedTextField(t().title(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    column->addWidget(_titleCtrl);
    m_importance = new ThemedDropdown(QVariant(_importance), t().importance(), importanceItems(_importance), field,
                                      focused, text, [this](const QVariant& value) { _importance = value.toString(); },
                                      body);
    column->addWidget(m_importance);
    _descCtrl = new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    column->addWidget(_descCtrl);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto* back = new RoundBackButton(m_page);
    back->setAccessibleName(t().tooltipBack());
    back->pinToStart(16, 12);
    connect(back, &QAbstractButton::clicked, this, &SummaryAddEditPage::requestBack);

    m_saveButton = new QPushButton(m_page);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #5B4EE8; color: white; border: none; border-radius: 16px; padding: 12px 22px;"
        " font-weight: 600; } QPushButton:disabled { background: #7D73EC; } QPushButton:focus { border: 2px solid white; }"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { spawn(_save(), QStringLiteral("SummaryAddEditPage._save")); });
    m_stack->addWidget(m_page);
    updateSaveButton();
}

void SummaryAddEditPage::setImportance(const QString& importance) {
    _importance = importance;
    if (m_importance)
        m_importance->setValue(QVariant(importance));
}

void SummaryAddEditPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSaveButton();
}

void SummaryAddEditPage::placeSaveButton() {
    if (!m_saveButton || !m_page)
        return;
    m_saveButton->adjustSize();
    m_saveButton->move(m_page->width() - m_saveButton->width() - 24, m_page->height() - m_saveButton->height() - 24);
    m_saveButton->raise();
}

void SummaryAddEditPage::updateSaveButton() {
    if (!m_saveButton)
        return;
    const QString label = m_summary ? t().update() : t().create();
    m_saveButton->setText(m_saving ? t().saving() : label);
    m_saveButton->setEnabled(!m_saving);
    placeSaveButton();
}

QString SummaryAddEditPage::snapshot() const {
    if (!_titleCtrl)
        return {};
    return QStringList{_titleCtrl->text(), _importance, _descCtrl->text()}.join(QChar(0x1F));
}

bool SummaryAddEditPage::hasUnsavedChanges() const {
    return !m_loading && !m_notFound && snapshot() != m_initial;
}

void SummaryAddEditPage::requestBack() {
    if (hasUnsavedChanges() && !m_confirmDiscard(this))
        return;
    navigateBack();
}

void SummaryAddEditPage::navigateBack() {
    if (m_back)
        m_back();
    else
        EditorSupport::navigateBack(this);
}

QCoro::Task<> SummaryAddEditPage::_save() {
    if (m_saving || m_loading || m_notFound)
        co_return;
    try {
        if (!m_registry.read(appManagersProvider)->validatorManager()->validate(QStringLiteral("summary-title-le")).isValid)
            co_return;
    } catch (const ValidationError&) {
        // Not registered yet (the first frame has not passed).
    }
    const QString title = _titleCtrl->text().trimmed();
    if (title.isEmpty())
        co_return;
    if (m_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return;
    }
    QPointer<SummaryAddEditPage> self(this);
    SummariesNotifier* summaries = m_summaries;
    m_saving = true;
    updateSaveButton();
    const SummaryInput input{title, _importance, _descCtrl->text().trimmed(), m_workspaceId};
    try {
        if (m_summary) {
            const QString id = m_summary->id;
            co_await summaries->updateSummary(id, input);
        } else {
            co_await summaries->addSummary(input);
        }
        if (!self)
            co_return;
        m_saving = false;
        m_initial = snapshot();
        Q_EMIT saved();
        navigateBack();
        co_return;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        const QString error = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
        spawn(UserActivityLogger::instance().logError(QStringLiteral("Summary save failed: ") + error, std::nullopt,
                                                      QStringLiteral("SummaryAddEditPage")));
        EditorSupport::showMessage(this, t().summarySaveFailed(error));
    }
    m_saving = false;
    updateSaveButton();
}
