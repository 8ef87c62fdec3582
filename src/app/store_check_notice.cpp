#include "app/store_check_notice.h"

#include "core/database/app_database.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Covers its parent window, following its size, until deleted.
class CheckCover final : public QWidget {
public:
    explicit CheckCover(QWidget* window)
        : QWidget(window) {
        setObjectName(QStringLiteral("storeCheckNotice"));
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->addStretch();
        auto* label = new QLabel(t().checkingYourData(), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        column->addWidget(EditorSupport::busyIndicator(this));
        column->addStretch();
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

void showStoreCheckProgress(AppDatabase* store, QPointer<QWidget> window) {
    auto cover = std::make_shared<QPointer<QWidget>>();
    QObject::connect(store, &AppDatabase::integrityCheckStarted, store, [window, cover](qint64 bytes) {
        if (!window || *cover || bytes < AppDatabase::kNoticeCheckBytes)
            return;
        *cover = new CheckCover(window);
    });
    QObject::connect(store, &AppDatabase::integrityCheckFinished, store, [cover] {
        if (*cover)
            (*cover)->deleteLater();
        *cover = nullptr;
    });
}
