#include "app/store_problem_notice.h"

#include "core/database/app_database.h"
#include "core/database/store_unusable_error.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QMessageBox>

QCoro::Task<> showStoreProblemIfAny(AppDatabase* store, QPointer<QWidget> window) {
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
    if (window)
        showStoreProblem(*problem, window);
}

void showStoreProblemsInUse(AppDatabase* store, QPointer<QWidget> window) {
    QObject::connect(store, &AppDatabase::becameUnusable, store, [store, window] {
        if (window && store->unusableError())
            showStoreProblem(*store->unusableError(), window);
    });
}

void showStoreProblem(const StoreUnusableError& problem, QWidget* window) {
    // One notice at a time: the first failing operation and the store's own report may meet.
    if (window->findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")))
        return;
    const Translations& texts = t();
    QString message;
    switch (problem.kind()) {
    case StoreUnusableError::Kind::Newer:
        message = texts.storeNewerMessage(problem.path());
        break;
    case StoreUnusableError::Kind::Replaced:
        message = texts.storeReplacedMessage(problem.path());
        break;
    case StoreUnusableError::Kind::Unreadable:
        message = texts.storeUnreadableMessage(problem.path());
        break;
    }
    auto* box =
        new QMessageBox(QMessageBox::Critical, texts.storeProblemTitle(), message, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("storeProblemDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
