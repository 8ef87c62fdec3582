#include "app/draft_offer.h"

#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/router/router_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/editor_drafts.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/color_utils.h"
#include "core/utils/shortcut_table.h"
#include "core/utils/spawn.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/plain_text_label.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <exception>

namespace {
const QString kOfferName = QStringLiteral("draftOffer");

// Whether the offer can open the place: a location, or the new workspace's editor.
bool opens(const QString& place) {
    return place.startsWith(QLatin1Char('/')) || place == WorkspaceAddEditPage::newWorkspacePlace();
}

void openPlace(Registry& registry, QPointer<AppRouter> router, const QString& place) {
    RootNavigator* navigator = navigatorKey().currentNavigator();
    if (!navigator || !router || navigator->router() != router)
        return;
    if (place.startsWith(QLatin1Char('/')))
        navigator->push(place);
    else
        navigator->pushPage(new WorkspaceAddEditPage(registry, std::nullopt));
}

// What the offer tells: the drafts whose records were deleted meanwhile (now drafts of new
// records), and the latest draft that can be opened, which its Open opens.
struct Offer {
    QList<EditorDrafts::Moved> moved;
    QString latest;

    Offer(QList<EditorDrafts::Moved> deleted, const QStringList& places)
        : moved(std::move(deleted)) {
        for (const QString& place : places) {
            if (opens(place)) {
                latest = place;
                break;
            }
        }
    }

    bool isEmpty() const { return moved.isEmpty() && latest.isEmpty(); }

    // In the interface's language.
    QString text() const {
        QStringList lines;
        bool latestTold = false;
        for (const EditorDrafts::Moved& m : moved) {
            const SyncKinds::Kind* kind = SyncKinds::byTypeKey(m.kind);
            const QString model = kind && kind->model ? QString::fromLatin1(kind->model) : QString();
            lines << t().draftOfDeletedRecord(SyncStatusText::names({{model, m.title}}));
            latestTold = latestTold || m.to == latest;
        }
        if (!latest.isEmpty() && !latestTold)
            lines.prepend(t().draftsKept());
        return lines.join(QLatin1Char('\n'));
    }
};

// The offer along the bottom of the window, below the pages: it goes when the user opens the
// draft or closes it, never by itself. Its buttons follow the page in the Tab order; a screen
// reader hears it as a notification when it comes, by its text.
class DraftOfferBar final : public QFrame {
public:
    explicit DraftOfferBar(QWidget* window)
        : QFrame(window)
        , _label(new PlainTextLabel(this))
        , _openButton(new QPushButton(this)) {
        setObjectName(kOfferName);
        const QString ink = readableOn(kGround, QColor(Qt::white)).name();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 8, 8);
        _label->setWordWrap(true);
        _label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
        row->addWidget(_label, 1);
        const QString buttonStyle =
            QStringLiteral("QPushButton { color: %1; font-weight: 700; border: 1px solid transparent; "
                           "background: transparent; padding: 4px 10px; }"
                           "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }")
                .arg(ink);
        _openButton->setObjectName(QStringLiteral("draftOfferOpen"));
        _openButton->setStyleSheet(buttonStyle);
        _openButton->setCursor(Qt::PointingHandCursor);
        row->addWidget(_openButton);
        auto* closeButton = new QPushButton(QStringLiteral("✕"), this);
        closeButton->setObjectName(QStringLiteral("draftOfferClose"));
        closeButton->setStyleSheet(buttonStyle);
        closeButton->setCursor(Qt::PointingHandCursor);
        row->addWidget(closeButton);
        connect(_openButton, &QPushButton::clicked, this, [this] {
            const std::function<void()> action = std::exchange(_open, nullptr);
            withdraw();
            if (action)
                action();
        });
        connect(closeButton, &QPushButton::clicked, this, [this] { withdraw(); });
        bindRetranslate(this, [this, closeButton] {
            _openButton->setText(t().openAction());
            closeButton->setAccessibleName(t().close());
            closeButton->setToolTip(t().close());
            tell();
        });
        AccessibleControls::setRole(this, QAccessible::Notification);
        // Where the keyboard was before it came here, to go back to once the offer goes.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now && isAncestorOf(now) && old && !isAncestorOf(old))
                _focusBefore = old;
        });
    }

    // Tells `offer`, and opens with `open` (none: nothing to open); told to screen readers as it
    // comes, and again when it says something new. Shown below the window's pages.
    void offer(Offer offer, std::function<void()> open) {
        _offer = std::move(offer);
        tell();
        _open = std::move(open);
        _openButton->setVisible(bool(_open));
        if (auto* column = qobject_cast<QBoxLayout*>(parentWidget()->layout());
            column && column->indexOf(this) < 0)
            column->addWidget(this);
        show();
        QAccessibleEvent shown(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&shown);
    }

    // Goes, the keyboard back where it was (or on the page shown) when it was in the offer.
    void withdraw() {
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        QWidget* window = parentWidget();
        hide();
        deleteLater();
        if (!hadFocus)
            return;
        if (_focusBefore && _focusBefore->isVisible())
            _focusBefore->setFocus(Qt::OtherFocusReason);
        else if (RootNavigator* navigator = window->findChild<RootNavigator*>())
            navigator->setFocus(Qt::OtherFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (Shortcuts::matches(Shortcuts::Action::Back, event)) {
            withdraw();
            return;
        }
        QFrame::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kGround);
    }

private:
    static constexpr QColor kGround{0x32, 0x32, 0x32};

    void tell() {
        const QString text = _offer.text();
        _label->setText(text);
        setAccessibleName(text);
    }

    PlainTextLabel* _label;
    QPushButton* _openButton;
    Offer _offer{{}, {}};
    std::function<void()> _open;
    QPointer<QWidget> _focusBefore;
};

void withdrawOffer(QWidget* window) {
    if (auto* bar =
            dynamic_cast<DraftOfferBar*>(window->findChild<QWidget*>(kOfferName, Qt::FindDirectChildrenOnly)))
        bar->withdraw();
}

struct Settled {
    QList<EditorDrafts::Moved> moved;
    QStringList places;
};
// Drafts of records deleted meanwhile become drafts of new ones first (each told once), then
// the drafts are read, the latest first.
QCoro::Task<std::optional<Settled>> settleDrafts(AppDatabase* store) {
    Settled settled;
    try {
        QCoro::Task<QList<EditorDrafts::Moved>> settling = EditorDrafts::settleGone(store);
        settled.moved = co_await std::move(settling);
        QCoro::Task<QStringList> reading = EditorDrafts::places(store);
        settled.places = co_await std::move(reading);
    } catch (const std::exception& e) {
        qWarning("The kept drafts could not be read: %s", e.what());
        co_return std::nullopt;
    }
    co_return settled;
}

std::function<void()> opener(Registry& registry, QPointer<AppRouter> router, const QString& place) {
    if (place.isEmpty())
        return nullptr;
    return [&registry, router, place] { openPlace(registry, router, place); };
}

// A cycle after the offer showed (the first after a sign-in, which compares everything with the
// server) may have deleted the record of a draft: the offer says so, and opens its new place.
QCoro::Task<> tellDeletedSince(Registry& registry, AppDatabase* store, QPointer<DraftOfferBar> bar,
                               QPointer<AppRouter> router) {
    QCoro::Task<std::optional<Settled>> settling = settleDrafts(store);
    const std::optional<Settled> settled = co_await std::move(settling);
    if (!bar || !router || !settled || settled->moved.isEmpty())
        co_return;
    Offer offer(settled->moved, settled->places);
    const QString latest = offer.latest;
    bar->offer(std::move(offer), opener(registry, router, latest));
}

QCoro::Task<> offerLatest(Registry& registry, AppDatabase* store, AuthNotifier* auth,
                          QPointer<QWidget> window, QPointer<AppRouter> router) {
    QCoro::Task<std::optional<Settled>> settling = settleDrafts(store);
    const std::optional<Settled> settled = co_await std::move(settling);
    // Offered to the pages it was read for only.
    if (!settled || !window || !router || !router->signedIn() || auth->state().isBanned)
        co_return;
    Offer offer(settled->moved, settled->places);
    if (offer.isEmpty())
        co_return;
    withdrawOffer(window);
    auto* bar = new DraftOfferBar(window);
    const QString latest = offer.latest;
    bar->offer(std::move(offer), opener(registry, router, latest));
    SyncService* sync = registry.read(syncServiceProvider);
    QObject::connect(sync, &SyncService::syncStateChanged, bar, [&registry, store, sync, bar, router] {
        if (sync->syncState().phase == SyncPhase::success)
            spawn(tellDeletedSince(registry, store, bar, router), QStringLiteral("draft offer"));
    });
}
} // namespace

void offerKeptDrafts(Registry& registry, QWidget* window) {
    RouterNotifier* routers = registry.read(routerProvider);
    AppDatabase* store = registry.read(databaseProvider);
    AuthNotifier* auth = registry.read(authProvider);
    // Offered once per sign-in: a router made again for the same user (their state changed) does
    // not bring back an offer the user closed.
    auto signedIn = std::make_shared<bool>(false);
    const auto offer = [&registry, routers, store, auth, signedIn, target = QPointer<QWidget>(window)] {
        AppRouter* router = routers->state();
        const bool now = router && router->signedIn();
        if (now == std::exchange(*signedIn, now))
            return;
        // What was offered belonged to the user who went.
        if (target)
            withdrawOffer(target);
        if (now)
            spawn(offerLatest(registry, store, auth, target, router), QStringLiteral("draft offer"));
    };
    QObject::connect(routers, &HolderBase::changed, window, offer);
    offer();
}
