#include "shared/widgets/editor_support.h"

#include "core/router/route_table.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "core/router/ui/root_navigator.h"
#include "shared/widgets/snack_bar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace EditorSupport {
void navigateBack(QWidget* page) {
    RootNavigator* navigator = RootNavigator::of(page);
    if (!navigator)
        navigator = navigatorKey().currentNavigator();
    if (!navigator)
        return;
    if (navigator->canPop())
        navigator->pop();
    else
        navigator->go(RoutePaths::workspaces);
}

ValidationMessageSink messageSink(QWidget* page) {
    QPointer<QWidget> guard(page);
    return [guard](const QString&, const QString& text, int durationMs, const QString& messageType) {
        if (!guard)
            return;
        SnackBar::hideCurrent(guard);
        SnackBar::show(guard, text, messageType == QStringLiteral("error") ? errorColor : noticeColor,
                       durationMs > 0 ? durationMs : messageDurationMs);
    };
}

bool confirmDiscard(QWidget* page) {
    QDialog dialog(page);
    dialog.setWindowTitle(t().discardChanges());
    auto* column = new QVBoxLayout(&dialog);
    auto* title = new QLabel(t().discardChanges(), &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* message = new QLabel(t().discardChangesMessage(), &dialog);
    message->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(message);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* keep = buttons->addButton(t().keepEditing(), QDialogButtonBox::RejectRole);
    QPushButton* discard = buttons->addButton(t().discard(), QDialogButtonBox::AcceptRole);
    discard->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    keep->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}

void showMessage(QWidget* page, const QString& text, bool isError) {
    SnackBar::hideCurrent(page);
    SnackBar::show(page, text, isError ? errorColor : noticeColor, messageDurationMs);
}
} // namespace EditorSupport
