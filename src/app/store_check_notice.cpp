#include "app/store_check_notice.h"

#include "app/route_screens.h"
#include "core/database/app_database.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/state_views.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {
constexpr int kProgressSteps = 100;
constexpr int kProgressIntervalMs = 250;

// The notice itself: the text and a bar that shows how much of the file was read.
QWidget* checkProgressView(AppDatabase* store) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("storeCheckNotice"));
    view->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(view);
    column->addStretch();
    auto* label = new QLabel(t().checkingYourData(), view);
    label->setObjectName(QStringLiteral("storeCheckText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* bar = new QProgressBar(view);
    bar->setObjectName(QStringLiteral("storeCheckProgress"));
    bar->setAccessibleName(t().checkingYourData());
    // Busy until the system tells how much was read.
    bar->setRange(0, 0);
    bar->setMaximumWidth(360);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* timer = new QTimer(view);
    timer->setInterval(kProgressIntervalMs);
    QObject::connect(timer, &QTimer::timeout, bar, [store, bar] {
        const std::optional<double> done = store->integrityCheckProgress();
        if (!done)
            return;
        bar->setRange(0, kProgressSteps);
        bar->setValue(int(*done * kProgressSteps));
    });
    timer->start();
    return view;
}

// Covers its parent window, following its size, until deleted. What it covers takes no input
// meanwhile: neither keys nor Tab reach a form beneath (the window's pages, met in use), and the
// cover's default button has the focus.
class WindowCover final : public QWidget {
public:
    WindowCover(QWidget* window, QWidget* content)
        : QWidget(window)
        , _focusBefore(window->focusWidget()) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        window->installEventFilter(this);
        setGeometry(window->rect());
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            keepBeneath(child);
        raise();
        show();
        const QList<QPushButton*> buttons = content->findChildren<QPushButton*>();
        const auto chosen = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [](const QPushButton* button) { return button->isDefault(); });
        if (chosen != buttons.cend())
            (*chosen)->setFocus();
        else
            setFocus();
    }

    ~WindowCover() override { uncover(); }

protected:
    bool event(QEvent* event) override {
        // Withdrawn (not gone with its window): the focus goes back to what had it, or to the
        // window's first control, never nowhere.
        if (event->type() == QEvent::DeferredDelete) {
            uncover();
            if (QWidget* focused = window()->focusWidget(); focused == this || isAncestorOf(focused))
                giveFocusBack();
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // Children added to the window later (the root view) stay beneath; taken once they are
        // whole, so that a dialog is told from a page.
        if (watched == parent() && event->type() == QEvent::ChildAdded) {
            raise();
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                QMetaObject::invokeMethod(
                    this, [this, added = QPointer<QWidget>(child)] { keepBeneath(added); },
                    Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr const char* kCoversProperty = "tolvaneWindowCovers";

    void uncover() {
        const QList<QPointer<QWidget>> beneath = std::exchange(_covered, {});
        for (const QPointer<QWidget>& covered : beneath) {
            if (!covered)
                continue;
            // Another cover may still lie over it.
            const int covers = covered->property(kCoversProperty).toInt() - 1;
            covered->setProperty(kCoversProperty, covers);
            if (covers == 0)
                covered->setEnabled(true);
        }
    }

    void keepBeneath(QWidget* child) {
        // Windows of their own (the store's message) and the other covers stay usable, and so
        // does what was disabled already.
        if (!child || child == this || child->isWindow() || dynamic_cast<WindowCover*>(child) ||
            _covered.contains(child))
            return;
        const int covers = child->property(kCoversProperty).toInt();
        if (covers == 0 && child->testAttribute(Qt::WA_Disabled))
            return;
        child->setProperty(kCoversProperty, covers + 1);
        child->setEnabled(false);
        _covered << child;
    }

    void giveFocusBack() {
        const auto usable = [this](QWidget* w) {
            return w && w != this && !isAncestorOf(w) && w->isEnabled() && w->isVisible();
        };
        QWidget* target = usable(_focusBefore) ? _focusBefore.data() : nullptr;
        for (QWidget* w = parentWidget()->nextInFocusChain(); !target && w != parentWidget();
             w = w->nextInFocusChain()) {
            if (usable(w) && (w->focusPolicy() & Qt::TabFocus))
                target = w;
        }
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    }

    QList<QPointer<QWidget>> _covered;
    QPointer<QWidget> _focusBefore;
};

// Offers to rebuild the indexes found damaged, then shows the rebuild going on.
QWidget* rebuildOfferView(AppDatabase* store, const QString& path) {
    auto* rebuild = new QPushButton(t().storeRebuildIndexes());
    rebuild->setObjectName(QStringLiteral("rebuildIndexes"));
    rebuild->setDefault(true);
    auto* leave = new QPushButton(t().storeLeaveAsItIs());
    leave->setObjectName(QStringLiteral("leaveStoreAsItIs"));
    QWidget* view = storeNoticeView(QStringLiteral("storeRebuildOffer"), t().storeIndexesDamagedTitle(),
                                    t().storeIndexesDamagedMessage(path), {leave, rebuild});
    auto* bar = new QProgressBar(view);
    bar->setObjectName(QStringLiteral("storeRebuildProgress"));
    bar->setAccessibleName(t().storeRebuildingIndexes());
    // Holds the focus while the buttons are out of use, so that it is never nowhere.
    bar->setFocusPolicy(Qt::TabFocus);
    bar->setRange(0, 0);
    bar->setMaximumWidth(360);
    bar->hide();
    // Beneath the buttons.
    auto* body = view->findChild<QLabel*>(QStringLiteral("storeNoticeText"));
    static_cast<QVBoxLayout*>(body->parentWidget()->layout())->addWidget(bar, 0, Qt::AlignHCenter);
    QObject::connect(rebuild, &QPushButton::clicked, view, [store, body, rebuild, leave, bar] {
        body->setText(t().storeRebuildingIndexes());
        bar->show();
        bar->setFocus(Qt::OtherFocusReason);
        rebuild->setEnabled(false);
        leave->setEnabled(false);
        store->answerIndexRebuild(true);
    });
    QObject::connect(leave, &QPushButton::clicked, view, [store] { store->answerIndexRebuild(false); });
    rebuild->setFocus();
    return view;
}
} // namespace

void showStoreCheckProgress(AppDatabase* store, QPointer<QWidget> window, Registry& registry) {
    auto cover = std::make_shared<QPointer<QWidget>>();
    QObject::connect(store, &AppDatabase::integrityCheckStarted, store,
                     [store, window, cover, &registry](qint64 bytes) {
                         if (!window || *cover || bytes < AppDatabase::kNoticeCheckBytes)
                             return;
                         *cover = coverWindow(window, checkProgressView(store), registry);
                     });
    QObject::connect(store, &AppDatabase::integrityCheckFinished, store, [cover] {
        if (*cover)
            (*cover)->deleteLater();
        *cover = nullptr;
    });

    store->offerIndexRebuild();
    // Rebuilt, the operations waiting go on. Left as it is, or not whole after the rebuild, the
    // opening fails, and the store's problem is told as any other (see showStoreProblemIfAny).
    auto offer = std::make_shared<QPointer<QWidget>>();
    const auto withdraw = [offer] {
        if (*offer)
            (*offer)->deleteLater();
        *offer = nullptr;
    };
    QObject::connect(store, &AppDatabase::damagedIndexesFound, store,
                     [store, window, offer, withdraw, &registry](const QString& path) {
                         // Nobody to ask: the file stays as it is.
                         if (!window) {
                             store->answerIndexRebuild(false);
                             return;
                         }
                         *offer = coverWindow(window, rebuildOfferView(store, path), registry);
                         QObject::connect(
                             (*offer)->findChild<QPushButton*>(QStringLiteral("leaveStoreAsItIs")),
                             &QPushButton::clicked, *offer, withdraw);
                     });
    QObject::connect(store, &AppDatabase::indexRebuildFinished, store, withdraw);
}

QWidget* coverWindow(QWidget* window, QWidget* content, Registry& registry) {
    return new WindowCover(window, underTitleBar(content, registry));
}

QWidget* storeNoticeView(const QString& name, const QString& heading, const QString& text,
                         const QList<QPushButton*>& buttons) {
    auto* view = new QWidget;
    view->setObjectName(name);
    view->setAutoFillBackground(true);
    // The labels take the column's whole width, so that wrapped lines get the height they need.
    auto* content = new QWidget(view);
    content->setMaximumWidth(600);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    QLabel* title = centredLabel(content);
    title->setObjectName(QStringLiteral("storeNoticeHeading"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    title->setFont(font);
    title->setText(heading);
    column->addWidget(title);
    QLabel* body = centredLabel(content);
    body->setObjectName(QStringLiteral("storeNoticeText"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setText(text);
    column->addSpacing(8);
    column->addWidget(body);
    if (!buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (QPushButton* button : buttons)
            row->addWidget(button);
        row->addStretch();
        column->addSpacing(16);
        column->addLayout(row);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(content);
    centred->addStretch();
    auto* page = new QVBoxLayout(view);
    page->addStretch();
    page->addLayout(centred);
    page->addStretch();
    return view;
}
