#include "features/chat/screens/chat_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/spawn.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/widgets/chat_input.h"
#include "features/chat/widgets/message_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

ChatScreen::ChatScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_workspaceId(std::move(workspaceId))
    , m_notifier(registry.read(chatNotifierProvider))
    , m_messages(registry.read(chatMessagesStreamProvider(m_workspaceId)))
    , m_stack(new QStackedWidget(this))
    , m_progress(new QProgressBar(this))
    , m_error(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_list(new QListView(this))
    , m_model(new ChatMessageListModel(this))
    , m_tile(new MessageTile(m_list, this))
    , m_input(new ChatInput(*m_notifier, m_workspaceId, this))
    , m_scroll(new QPropertyAnimation(this)) {
    setObjectName(QStringLiteral("ChatScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* loading = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loading);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(120, 6);
    loadingColumn->addWidget(m_progress, 0, Qt::AlignCenter);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setObjectName(QStringLiteral("chatEmpty"));

    m_list->setObjectName(QStringLiteral("chatMessages"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_tile);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, &ChatScreen::retry);

    m_stack->addWidget(loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);
    column->addWidget(m_input);

    m_scroll->setTargetObject(m_list->verticalScrollBar());
    m_scroll->setPropertyName("value");
    m_scroll->setDuration(200);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_messages, &HolderBase::changed, this, &ChatScreen::render);
    connect(registry.read(currentPaletteTokensProvider), &HolderBase::changed, this,
            &ChatScreen::applyColors);
    applyUsername();
    applyColors();
    retranslate();
    render();
    // The poll starts with the first frame: the workspace screen builds every tab at once, so
    // a chat that is not on show is polled too.
    QTimer::singleShot(0, this, &ChatScreen::start);
}

ChatScreen::~ChatScreen() {
    // Only the poll this view started: another chat opened since then keeps its own.
    if (m_started && m_notifier)
        m_notifier->stopPolling(m_pollTicket);
}

void ChatScreen::start() {
    if (m_started || !m_notifier)
        return;
    m_started = true;
    m_pollTicket = m_notifier->startPolling(m_workspaceId);
    spawn(m_notifier->fetchNewMessages(m_workspaceId), QStringLiteral("ChatScreen"));
}

QWidget* ChatScreen::shownState() const {
    return m_stack->currentWidget();
}

void ChatScreen::render() {
    if (!m_messages)
        return;
    applyUsername();
    const ChatMessagesState& state = m_messages->state();
    if (state.loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!state.error.isEmpty()) {
        m_stack->setCurrentWidget(m_error);
        return;
    }
    const int before = m_model->rowCount();
    const QString lastBefore = before > 0 ? m_model->messages().last().id : QString();
    m_model->setMessages(state.messages);
    if (state.messages.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_list);
    // Follow every new list to its newest message.
    if (m_model->rowCount() != before || m_model->messages().last().id != lastBefore)
        QTimer::singleShot(0, this, &ChatScreen::scrollToNewest);
}

void ChatScreen::scrollToNewest() {
    m_list->doItemsLayout();
    QScrollBar* bar = m_list->verticalScrollBar();
    m_scroll->stop();
    if (!isVisible() || bar->value() == bar->maximum()) {
        bar->setValue(bar->maximum());
        return;
    }
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

void ChatScreen::retry(const QModelIndex& index) {
    if (!index.isValid() || !index.data(ChatMessageListModel::FailedRole).toBool() || !m_notifier)
        return;
    spawn(m_notifier->retryMessage(m_workspaceId, index.data(ChatMessageListModel::MessageIdRole).toString()),
          QStringLiteral("ChatScreen"));
}

void ChatScreen::discard(const QModelIndex& index) {
    if (!index.isValid() || !index.data(ChatMessageListModel::FailedRole).toBool() || !m_notifier)
        return;
    spawn(m_notifier->discardFailedMessage(index.data(ChatMessageListModel::MessageIdRole).toString()),
          QStringLiteral("ChatScreen"));
}

bool ChatScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_list->currentIndex();
        const bool failed = current.isValid() && current.data(ChatMessageListModel::FailedRole).toBool();
        if (failed && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            retry(current);
            return true;
        }
        if (failed && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            discard(current);
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        // A message that was not sent can be sent again or removed.
        const auto* request = static_cast<QContextMenuEvent*>(event);
        const QModelIndex under = m_list->indexAt(request->pos());
        if (under.isValid() && under.data(ChatMessageListModel::FailedRole).toBool()) {
            QMenu menu(this);
            menu.addAction(t().retry(), this, [this, under] { retry(under); });
            menu.addAction(t().delete_(), this, [this, under] { discard(under); });
            menu.exec(request->globalPos());
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        const QModelIndex under = m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool failed = under.isValid() && under.data(ChatMessageListModel::FailedRole).toBool();
        m_list->viewport()->setCursor(failed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void ChatScreen::applyUsername() {
    if (m_notifier)
        m_tile->setUsername(m_notifier->username());
}

void ChatScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F));
    const QColor surface = palette.color(QStringLiteral("color-surface"), QColor(0xF2, 0xF2, 0xF7));
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    QColor dimmed = text;
    dimmed.setAlphaF(0.6);
    m_tile->setColors({primary, surface, text, dimmed, QColor(0xD3, 0x2F, 0x2F)});
    m_input->setColors(surface, text, primary);
    const QString label = QStringLiteral("QLabel { color: %1; }").arg(dimmed.name(QColor::HexArgb));
    m_empty->setStyleSheet(label);
    m_error->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(text.name(QColor::HexArgb)));
}

void ChatScreen::retranslate() {
    m_error->setText(t().errorLoadingChat());
    m_empty->setText(t().noMessages());
    m_list->setAccessibleName(t().chat());
}

void ChatScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
