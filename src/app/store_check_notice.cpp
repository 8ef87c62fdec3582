#include "app/store_check_notice.h"

#include "app/route_screens.h"
#include "core/database/app_database.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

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

// Covers its parent window, following its size, until deleted.
class CheckCover final : public QWidget {
public:
    CheckCover(QWidget* window, QWidget* content)
        : QWidget(window) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        window->installEventFilter(this);
        setGeometry(window->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // Children added to the window later (the root view) stay beneath.
        if (watched == parent() && event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }
};
} // namespace

void showStoreCheckProgress(AppDatabase* store, QPointer<QWidget> window, Registry& registry) {
    auto cover = std::make_shared<QPointer<QWidget>>();
    QObject::connect(store, &AppDatabase::integrityCheckStarted, store,
                     [store, window, cover, &registry](qint64 bytes) {
                         if (!window || *cover || bytes < AppDatabase::kNoticeCheckBytes)
                             return;
                         *cover = new CheckCover(window, underTitleBar(checkProgressView(store), registry));
                     });
    QObject::connect(store, &AppDatabase::integrityCheckFinished, store, [cover] {
        if (*cover)
            (*cover)->deleteLater();
        *cover = nullptr;
    });
}
