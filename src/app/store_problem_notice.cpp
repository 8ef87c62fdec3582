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
    if (!window)
        co_return;
    const Translations& texts = t();
    const QString message = problem->kind() == StoreUnusableError::Kind::Newer
                                ? texts.storeNewerMessage(problem->path())
                                : texts.storeUnreadableMessage(problem->path());
    auto* box =
        new QMessageBox(QMessageBox::Critical, texts.storeProblemTitle(), message, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("storeProblemDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
