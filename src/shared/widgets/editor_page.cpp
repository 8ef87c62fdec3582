#include "shared/widgets/editor_page.h"

#include "core/providers/registry.h"
#include "core/router/ui/root_navigator.h"
#include "shared/widgets/page_title.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

EditorPage::EditorPage(Registry& registry, const QString& name, const QString& notFound, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_stack(new QStackedLayout(this))
    , m_notFoundView(new QWidget(this))
    , m_notFoundText(new QLabel(notFound, m_notFoundView))
    , m_notFoundBack(new QPushButton(t().tooltipBack(), m_notFoundView))
    , m_confirmDiscard(EditorSupport::confirmDiscard) {
    setObjectName(name);
    m_stack->addWidget(EditorSupport::busyIndicator(this));
    auto* column = new QVBoxLayout(m_notFoundView);
    m_notFoundText->setTextFormat(Qt::PlainText);
    m_notFoundText->setAlignment(Qt::AlignCenter);
    // Escape leaves a record that is not there, as the button does.
    m_notFoundBack->setProperty(RootNavigator::kBackActionProperty, true);
    connect(m_notFoundBack, &QPushButton::clicked, this, [this] { navigateBack(); });
    column->addStretch(1);
    column->addWidget(m_notFoundText);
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
    // With no navigator (an editor shown on its own) the editor only leaves the screen.
    if (m_back)
        m_back();
    else if (!EditorSupport::navigateBack(this))
        hide();
}

void EditorPage::showView(QWidget* view) {
    if (m_stack->indexOf(view) < 0)
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
}

void EditorPage::showNotFound() {
    m_notFound = true;
    m_stack->setCurrentWidget(m_notFoundView);
}

void EditorPage::showNotFound(const QString& message) {
    m_notFoundText->setText(message);
    showNotFound();
}

void EditorPage::showLoadFailed(const QString& message) {
    m_loadFailed = true;
    showNotFound(message);
}

void EditorPage::useAsBackButton(QAbstractButton* button) {
    button->setProperty(RootNavigator::kBackActionProperty, true);
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(t().tooltipBack());
    connect(button, &QAbstractButton::clicked, this, [this] { requestBack(); });
}

void EditorPage::bindSaveShortcut(QAbstractButton* save) {
    auto* shortcut =
        new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QPointer<QAbstractButton> button(save);
    connect(shortcut, &QShortcut::activated, this, [button] {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    });
}

void EditorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] {
        // Bound after the first frame, so the bar follows the editor each time it comes back
        // into view; an empty text (still loading, or no title) leaves the bar alone.
        PageTitle::bind(m_registry, this, [this] { return m_loading ? QString() : pageTitle(); });
        updateTitleBar();
        firstFrameShown();
    });
}

void EditorPage::updateTitleBar() {
    if (PageTitle* title = PageTitle::of(this))
        title->refresh();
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
    showSaveState();
    markSaved();
    Q_EMIT saved();
    navigateBack();
}

void EditorPage::saveFailed(const std::exception& error) {
    reportSaveFailure(error);
    m_saving = false;
    showSaveState();
}
