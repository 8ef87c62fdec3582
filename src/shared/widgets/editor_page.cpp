#include "shared/widgets/editor_page.h"

#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

EditorPage::EditorPage(Registry& registry, const QString& name, const QString& notFound, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_stack(new QStackedLayout(this))
    , m_notFoundView(new QWidget(this))
    , m_notFoundBack(new QPushButton(t().tooltipBack(), m_notFoundView))
    , m_confirmDiscard(EditorSupport::confirmDiscard) {
    setObjectName(name);
    m_stack->addWidget(EditorSupport::busyIndicator(this));
    auto* column = new QVBoxLayout(m_notFoundView);
    auto* missing = new QLabel(notFound, m_notFoundView);
    missing->setAlignment(Qt::AlignCenter);
    connect(m_notFoundBack, &QPushButton::clicked, this, [this] { navigateBack(); });
    column->addStretch(1);
    column->addWidget(missing);
    column->addWidget(m_notFoundBack, 0, Qt::AlignCenter);
    column->addStretch(1);
    m_stack->addWidget(m_notFoundView);
}

EditorPage::~EditorPage() = default;

void EditorPage::requestBack() {
    if (!m_notFound && hasUnsavedChanges() && !confirmsDiscard())
        return;
    navigateBack();
}

bool EditorPage::confirmsDiscard() {
    return m_confirmDiscard && m_confirmDiscard(this);
}

void EditorPage::navigateBack() {
    if (m_back)
        m_back();
    else
        EditorSupport::navigateBack(this);
}

void EditorPage::showView(QWidget* view) {
    if (m_stack->indexOf(view) < 0)
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
}

void EditorPage::showNotFound() {
    m_stack->setCurrentWidget(m_notFoundView);
}

void EditorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] {
        updateTitleBar();
        firstFrameShown();
    });
}

void EditorPage::updateTitleBar() {
    if (!m_shown || m_loading)
        return;
    const QString title = pageTitle();
    if (!title.isEmpty())
        m_registry.read(titleBarProvider)->set(title);
}

void EditorPage::finishLoading() {
    m_loading = false;
    updateTitleBar();
    Q_EMIT loaded();
}

void EditorPage::beginSave() {
    m_saving = true;
    showSaveState();
}

void EditorPage::saveSucceeded() {
    m_saving = false;
    markSaved();
    Q_EMIT saved();
    navigateBack();
}

void EditorPage::saveFailed(const std::exception& error) {
    reportSaveFailure(error);
    m_saving = false;
    showSaveState();
}
