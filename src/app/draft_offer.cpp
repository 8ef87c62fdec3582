#include "app/draft_offer.h"

#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/router/router_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/editor_drafts.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/color_utils.h"
#include "core/utils/shortcut_table.h"
#include "core/utils/spawn.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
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

// The offer along the bottom of the window, below the pages: it goes when the user opens the
// draft or closes it, never by itself. Its buttons follow the page in the Tab order; a screen
// reader hears it as a notification when it comes, by its text.
class DraftOfferBar final : public QFrame {
public:
    DraftOfferBar(QWidget* window, const QString& text, std::function<void()> open)
        : QFrame(window)
        , _open(std::move(open)) {
        setObjectName(kOfferName);
        const QColor ground(0x32, 0x32, 0x32);
        const QString ink = readableOn(ground, QColor(Qt::white)).name();
        _ground = ground;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 8, 8);
        auto* label = new PlainTextLabel(this);
        label->setText(text);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
        row->addWidget(label, 1);
        const QString buttonStyle =
            QStringLiteral("QPushButton { color: %1; font-weight: 700; border: 1px solid transparent; "
                           "background: transparent; padding: 4px 10px; }"
                           "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }")
                .arg(ink);
        auto* openButton = new QPushButton(t().openAction(), this);
        openButton->setObjectName(QStringLiteral("draftOfferOpen"));
        openButton->setStyleSheet(buttonStyle);
        openButton->setCursor(Qt::PointingHandCursor);
        openButton->setVisible(bool(_open));
        row->addWidget(openButton);
        auto* closeButton = new QPushButton(QStringLiteral("✕"), this);
        closeButton->setObjectName(QStringLiteral("draftOfferClose"));
        closeButton->setAccessibleName(t().close());
        closeButton->setToolTip(t().close());
        closeButton->setStyleSheet(buttonStyle);
        closeButton->setCursor(Qt::PointingHandCursor);
        row->addWidget(closeButton);
        connect(openButton, &QPushButton::clicked, this, [this] {
            const std::function<void()> action = std::exchange(_open, nullptr);
            withdraw();
            if (action)
                action();
        });
        connect(closeButton, &QPushButton::clicked, this, [this] { withdraw(); });
        AccessibleControls::setRole(this, QAccessible::Notification);
        setAccessibleName(text);
        // Where the keyboard was before it came here, to go back to once the offer goes.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now && isAncestorOf(now) && old && !isAncestorOf(old))
                _focusBefore = old;
        });
    }

    // Shown below the window's pages, and told to screen readers.
    void offer() {
        if (auto* column = qobject_cast<QBoxLayout*>(parentWidget()->layout()))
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
        painter.fillRect(rect(), _ground);
    }

private:
    std::function<void()> _open;
    QColor _ground;
    QPointer<QWidget> _focusBefore;
};

void withdrawOffer(QWidget* window) {
    if (auto* bar =
            dynamic_cast<DraftOfferBar*>(window->findChild<QWidget*>(kOfferName, Qt::FindDirectChildrenOnly)))
        bar->withdraw();
}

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

QString deletedText(const EditorDrafts::Moved& moved) {
    const SyncKinds::Kind* kind = SyncKinds::byTypeKey(moved.kind);
    const QString model = kind && kind->model ? QString::fromLatin1(kind->model) : QString();
    return t().draftOfDeletedRecord(SyncStatusText::names({{model, moved.title}}));
}

QCoro::Task<> offerLatest(Registry& registry, AppDatabase* store, AuthNotifier* auth,
                          QPointer<QWidget> window, QPointer<AppRouter> router) {
    QList<EditorDrafts::Moved> moved;
    QStringList places;
    try {
        // Drafts of records deleted meanwhile become drafts of new ones first, and are told once.
        QCoro::Task<QList<EditorDrafts::Moved>> settling = EditorDrafts::settleGone(store);
        moved = co_await std::move(settling);
        QCoro::Task<QStringList> reading = EditorDrafts::places(store);
        places = co_await std::move(reading);
    } catch (const std::exception& e) {
        qWarning("The kept drafts could not be read: %s", e.what());
        co_return;
    }
    // Offered to the pages it was read for only.
    if (!window || !router || !router->signedIn() || auth->state().isBanned)
        co_return;
    QString latest;
    for (const QString& place : std::as_const(places)) {
        if (opens(place)) {
            latest = place;
            break;
        }
    }
    QStringList lines;
    bool latestTold = false;
    for (const EditorDrafts::Moved& m : std::as_const(moved)) {
        lines << deletedText(m);
        latestTold = latestTold || m.to == latest;
    }
    if (latest.isEmpty() && lines.isEmpty())
        co_return;
    if (!latest.isEmpty() && !latestTold)
        lines.prepend(t().draftsKept());
    withdrawOffer(window);
    std::function<void()> open;
    if (!latest.isEmpty())
        open = [&registry, router, latest] { openPlace(registry, router, latest); };
    auto* bar = new DraftOfferBar(window, lines.join(QLatin1Char('\n')), std::move(open));
    bar->offer();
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
