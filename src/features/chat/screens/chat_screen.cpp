/*
 * Shows one workspace's chat as a stack of four pages (progress, error, empty text, message list)
 * above the input bar. Data comes in one way: the holder signals a change, render() copies its
 * state into the list model and picks the page, and the tile paints the rows. What the user does
 * goes out another way: a click, key or menu choice reaches retry() or discard(), which pass the
 * message's id to the notifier and do not read the result. Polling begins once, from the event
 * loop, and the ticket kept then is what the destructor hands back.
 */
#include "features/chat/screens/chat_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/shortcut_table.h"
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

// The initialisers rely on the order of the fields in the class: _workspaceId is filled first
// because the parameter has been moved from by the time _messages and _input need the id, and
// _list exists before the tile that draws for it.
ChatScreen::ChatScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _notifier(registry.read(chatNotifierProvider))
    , _messages(registry.read(chatMessagesStreamProvider(_workspaceId)))
    , _stack(new QStackedWidget(this))
    , _progress(new QProgressBar(this))
    , _error(new QLabel(this))
    , _empty(new QLabel(this))
    , _list(new QListView(this))
    , _model(new ChatMessageListModel(this))
    , _tile(new MessageTile(_list, this))
    , _input(new ChatInput(*_notifier, _workspaceId, this))
    , _scroll(new QPropertyAnimation(this)) {
    setObjectName(QStringLiteral("ChatScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* loading = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loading);
    // A range of 0 to 0 makes the bar a busy indicator, as there is no progress to measure.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedSize(120, 6);
    loadingColumn->addWidget(_progress, 0, Qt::AlignCenter);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setObjectName(QStringLiteral("chatEmpty"));

    _list->setObjectName(QStringLiteral("chatMessages"));
    _list->setModel(_model);
    _list->setItemDelegate(_tile);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights depend on the width, since the text wraps, so the rows must be laid out again
    // when the view is resized.
    _list->setResizeMode(QListView::Adjust);
    _list->setWordWrap(true);
    // The hand cursor over a failed message needs mouse moves that arrive with no button pressed.
    _list->setMouseTracking(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Two filters are needed: key presses arrive at the list itself, while mouse moves and context
    // menu requests arrive at its viewport.
    _list->installEventFilter(this);
    _list->viewport()->installEventFilter(this);
    connect(_list, &QListView::clicked, this, &ChatScreen::retry);

    // The loading page has to be added first, because render() selects it by index 0; the other
    // pages are selected by widget.
    _stack->addWidget(loading);
    _stack->addWidget(_error);
    _stack->addWidget(_empty);
    _stack->addWidget(_list);
    column->addWidget(_stack, 1);
    column->addWidget(_input);

    _scroll->setTargetObject(_list->verticalScrollBar());
    _scroll->setPropertyName("value");
    _scroll->setDuration(200);
    _scroll->setEasingCurve(QEasingCurve::OutCubic);

    connect(_messages, &HolderBase::changed, this, &ChatScreen::render);
    connect(registry.read(currentPaletteTokensProvider), &HolderBase::changed, this,
            &ChatScreen::applyColors);
    // The signals connected above report later changes only, so the present name, colours, texts
    // and messages are applied once by hand.
    applyUsername();
    applyColors();
    retranslate();
    render();
    // The poll starts with the first frame: the workspace screen builds every tab at once, so
    // a chat that is not on show is polled too.
    QTimer::singleShot(0, this, &ChatScreen::start);
}

// A screen closed before start() ran holds no ticket, and the notifier may already be gone; in
// both cases there is nothing to stop.
ChatScreen::~ChatScreen() {
    // Only the poll this view started: another chat opened since then keeps its own.
    if (_started && _notifier)
        _notifier->stopPolling(_pollTicket);
}

// Runs at most once. The flag is set together with the ticket, so the destructor knows that the
// ticket is a real one. The separate fetch asks for messages now instead of leaving it to the
// timer.
void ChatScreen::start() {
    if (_started || !_notifier)
        return;
    _started = true;
    _pollTicket = _notifier->startPolling(_workspaceId);
    spawn(_notifier->fetchNewMessages(_workspaceId), QStringLiteral("ChatScreen"));
}

QWidget* ChatScreen::shownState() const {
    return _stack->currentWidget();
}

// Loading comes before an error, and an error before the messages. Both return before the model is
// touched, so the rows it had stay in it until a usable list arrives.
void ChatScreen::render() {
    if (!_messages)
        return;
    // No signal for a changed name is connected here, so the name is read again on each render;
    // the tile returns early when it is the same.
    applyUsername();
    const ChatMessagesState& state = _messages->state();
    if (state.loading) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (!state.error.isEmpty()) {
        _stack->setCurrentWidget(_error);
        return;
    }
    // Taken before the model changes, to tell a new list from a mere update. The count alone is
    // not enough: with 100 rows held, a new message pushes out the oldest and the count stays 100,
    // but the last id differs. A message that only turns failed changes neither, so the view does
    // not scroll.
    const int before = _model->rowCount();
    const QString lastBefore = before > 0 ? _model->messages().last().id : QString();
    _model->setMessages(state.messages);
    if (state.messages.isEmpty()) {
        _stack->setCurrentWidget(_empty);
        return;
    }
    _stack->setCurrentWidget(_list);
    // Follow every new list to its newest message.
    if (_model->rowCount() != before || _model->messages().last().id != lastBefore)
        QTimer::singleShot(0, this, &ChatScreen::scrollToNewest);
}

void ChatScreen::scrollToNewest() {
    // The scroll bar's maximum follows from the laid-out rows, so the layout has to be brought up
    // to date before the maximum is read.
    _list->doItemsLayout();
    QScrollBar* bar = _list->verticalScrollBar();
    // An animation still running towards an older maximum would go on overwriting the value set
    // below.
    _scroll->stop();
    // A hidden view jumps straight to the end, as nobody would see the movement.
    if (!isVisible() || bar->value() == bar->maximum()) {
        bar->setValue(bar->maximum());
        return;
    }
    _scroll->setStartValue(bar->value());
    _scroll->setEndValue(bar->maximum());
    _scroll->start();
}

// Every click on a row ends up here, so rows that have not failed are turned away first. An
// invalid index, such as that of a message removed while its menu was open, is ignored too.
void ChatScreen::retry(const QModelIndex& index) {
    if (!index.isValid() || !index.data(ChatMessageListModel::FailedRole).toBool() || !_notifier)
        return;
    spawn(_notifier->retryMessage(_workspaceId, index.data(ChatMessageListModel::MessageIdRole).toString()),
          QStringLiteral("ChatScreen"));
}

// Has the same guards as retry(). The row is not removed here: it goes when the holder publishes a
// list without the message.
void ChatScreen::discard(const QModelIndex& index) {
    if (!index.isValid() || !index.data(ChatMessageListModel::FailedRole).toBool() || !_notifier)
        return;
    spawn(_notifier->discardFailedMessage(index.data(ChatMessageListModel::MessageIdRole).toString()),
          QStringLiteral("ChatScreen"));
}

// Returns true only for the keys and menu requests it has dealt with; the rest, mouse moves
// included, go on to the list as usual.
bool ChatScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // Selection is switched off, but the list still has a current index, and that is the
        // message the keys act on.
        const QModelIndex current = _list->currentIndex();
        const bool failed = current.isValid() && current.data(ChatMessageListModel::FailedRole).toBool();
        if (failed && Shortcuts::matches(Shortcuts::Action::Activate, press)) {
            retry(current);
            return true;
        }
        if (failed && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            discard(current);
            return true;
        }
    }
    if (watched == _list->viewport() && event->type() == QEvent::ContextMenu) {
        // A message that was not sent can be sent again or removed.
        const auto* request = static_cast<QContextMenuEvent*>(event);
        const QModelIndex under = _list->indexAt(request->pos());
        if (under.isValid() && under.data(ChatMessageListModel::FailedRole).toBool()) {
            // Opened, never run in a loop of its own; it goes once closed, and with the screen.
            // A choice is acted on from the event loop, on the message as the list holds it then.
            auto* menu = new QMenu(this);
            connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
            // Polling can insert or remove rows while the menu is open. A persistent index moves
            // along with its message and turns invalid when the message leaves, where a plain row
            // number could end up naming another message.
            const QPersistentModelIndex message(under);
            connect(
                menu->addAction(t().retry()), &QAction::triggered, this, [this, message] { retry(message); },
                Qt::QueuedConnection);
            connect(
                menu->addAction(t().delete_()), &QAction::triggered, this,
                [this, message] { discard(message); }, Qt::QueuedConnection);
            menu->popup(request->globalPos());
            return true;
        }
    }
    if (watched == _list->viewport() && event->type() == QEvent::MouseMove) {
        const QModelIndex under = _list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool failed = under.isValid() && under.data(ChatMessageListModel::FailedRole).toBool();
        _list->viewport()->setCursor(failed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void ChatScreen::applyUsername() {
    if (_notifier)
        _tile->setUsername(_notifier->username());
}

void ChatScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F));
    const QColor surface = palette.color(QStringLiteral("color-surface"), QColor(0xF2, 0xF2, 0xF7));
    const QColor primary = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    const QColor dimmed = withOpacity(text, 0.6);
    // The colours are matched by position, in the same order as the five defaults in the
    // MessageTile constructor.
    _tile->setColors({primary, surface, text, dimmed, QColor(0xD3, 0x2F, 0x2F)});
    _input->setColors(surface, text, primary);
    // Softer than the messages, as far as it still reads on the page.
    const QColor page =
        palette.color(QStringLiteral("color-primary-700"), this->palette().color(QPalette::Window));
    // HexArgb writes the alpha too; the plain name() would drop any transparency the colour has.
    const QString label =
        QStringLiteral("QLabel { color: %1; }").arg(readableOn(page, dimmed).name(QColor::HexArgb));
    _empty->setStyleSheet(label);
    _error->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(readableOn(page, text).name(QColor::HexArgb)));
}

void ChatScreen::retranslate() {
    _error->setText(t().errorLoadingChat());
    _empty->setText(t().noMessages());
    _list->setAccessibleName(t().chat());
}

void ChatScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
