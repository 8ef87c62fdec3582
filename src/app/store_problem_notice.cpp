#include "app/store_problem_notice.h"

#include "app/store_check_notice.h"
#include "core/database/app_database.h"
#include "core/database/store_unusable_error.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
QString problemMessage(const StoreUnusableError& problem) {
    const Translations& texts = t();
    switch (problem.kind()) {
    case StoreUnusableError::Kind::Newer:
        return texts.storeNewerMessage(problem.path());
    case StoreUnusableError::Kind::Replaced:
        return texts.storeReplacedMessage(problem.path());
    case StoreUnusableError::Kind::Unreadable:
        break;
    }
    return texts.storeUnreadableMessage(problem.path());
}

// In place of screens that would stay empty and waiting: why, and what the user can do. In use
// (`inUse`), the screens show what was read before and may hold changes not saved yet, so the
// user can go back to them, to copy what would otherwise be lost.
void explainInWindow(const StoreUnusableError& problem, QWidget* window, Registry& registry, bool inUse) {
    if (window->findChild<QWidget*>(QStringLiteral("storeProblemScreen")))
        return;
    QList<QPushButton*> buttons;
    if (inUse) {
        auto* goOn = new QPushButton(t().storeProblemGoOn());
        goOn->setObjectName(QStringLiteral("storeProblemGoOn"));
        goOn->setDefault(true);
        buttons << goOn;
    }
    const QString why = inUse ? t().storeProblemInUse() : t().storeProblemWhyEmpty();
    QWidget* cover =
        coverWindow(window,
                    storeNoticeView(QStringLiteral("storeProblemScreen"), t().storeProblemTitle(),
                                    why + QStringLiteral("\n\n") + problemMessage(problem), buttons),
                    registry);
    for (QPushButton* button : std::as_const(buttons))
        QObject::connect(button, &QPushButton::clicked, cover, &QObject::deleteLater);
}
} // namespace

QCoro::Task<> showStoreProblemIfAny(AppDatabase* store, QPointer<QWidget> window, Registry& registry) {
    std::optional<StoreUnusableError> problem;
    try {
        const QString sql = QStringLiteral("SELECT 1");
        co_await store->customSelect(sql);
    } catch (const StoreUnusableError& e) {
        problem = e;
    } catch (const std::exception& e) {
        // Passing faults (a busy file) are reported by the operations they fail.
        qWarning("The store could not be opened at start: %s", e.what());
    }
    if (!problem)
        co_return;
    qWarning("%s", problem->what());
    if (!window)
        co_return;
    explainInWindow(*problem, window, registry, store->wasOpened());
    showStoreProblem(*problem, window);
}

void showStoreProblemsInUse(AppDatabase* store, QPointer<QWidget> window, Registry& registry) {
    QObject::connect(store, &AppDatabase::becameUnusable, store, [store, window, &registry] {
        if (!window || !store->unusableError())
            return;
        explainInWindow(*store->unusableError(), window, registry, store->wasOpened());
        showStoreProblem(*store->unusableError(), window);
    });
}

void showStoreProblem(const StoreUnusableError& problem, QWidget* window) {
    // One notice at a time: the first failing operation and the store's own report may meet.
    if (window->findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")))
        return;
    auto* box = new QMessageBox(QMessageBox::Critical, t().storeProblemTitle(), problemMessage(problem),
                                QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("storeProblemDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
