#include "features/auth/screens/account_screen_support.h"

#include "core/router/route_table.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/widgets/account_frame.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace AccountScreens {
namespace {
constexpr const char* kCorrectFieldProperty = "tolvaneFieldToCorrect";
} // namespace

void leaveForWorkspaces(QWidget* screen) {
    QTimer::singleShot(0, screen, [guard = QPointer<QWidget>(screen)] {
        if (RootNavigator* navigator = NavigatorSteps::nearest(guard))
            navigator->go(RoutePaths::workspaces);
    });
}

void replaceWith(QWidget* screen, QWidget* next) {
    if (AccountPages* pages = AccountPages::of(screen)) {
        pages->replace(screen, next);
        return;
    }
    // A screen shown on its own: the next page goes over it as a plain page.
    if (RootNavigator* navigator = RootNavigator::of(screen)) {
        navigator->pushPage(next);
        return;
    }
    delete next;
}

void followState(QWidget* screen, const AccountView& view, AccountPrimaryButton* button, AccountFrame* frame,
                 bool& handedOver) {
    const bool loading = view.status == AccountView::Status::loading;
    const QList<QLineEdit*> fields = screen->findChildren<QLineEdit*>();
    if (loading && !button->isLoading()) {
        // The field to come back to if the attempt fails: the one being typed in, else the first.
        QWidget* focused = QApplication::focusWidget();
        screen->setProperty(kCorrectFieldProperty, std::max<qsizetype>(0, fields.indexOf(focused)));
    }
    const bool failedNow = button->isLoading() && !loading && view.status == AccountView::Status::error;
    button->setLoading(loading);
    frame->showFailure(view);
    // While the button was busy the focus moved on (to a link); it comes back to the field to
    // correct, with its text selected for typing over.
    const qsizetype index = screen->property(kCorrectFieldProperty).toLongLong();
    if (failedNow && index < fields.size() && fields.at(index)->isVisible()) {
        fields.at(index)->setFocus(Qt::OtherFocusReason);
        fields.at(index)->selectAll();
    }
    if (!handedOver && view.status == AccountView::Status::authenticated) {
        handedOver = true;
        leaveForWorkspaces(screen);
    }
}
} // namespace AccountScreens

AccountScreen::AccountScreen(Registry& registry, const QString& objectName, std::function<QString()> title,
                             const QString& icon, const QString& iconStyle, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _session(registry.read(accountSessionProvider))
    , _title(std::move(title)) {
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _frame = new AccountFrame(registry, icon, iconStyle, this);
    column->addWidget(_frame);
}

void AccountScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_firstFrameDone)
        return;
    _firstFrameDone = true;
    QTimer::singleShot(0, this, [this] {
        PageTitle::bind(_registry, this, _title)->refresh();
        onFirstFrame();
    });
}

void AccountScreen::onFirstFrame() {
    registerInputs();
    if (!_checkedInputs.isEmpty())
        _checkedInputs.constFirst().field->lineEdit()->setFocus();
}

void AccountScreen::setCheckedInputs(const QString& page, const QList<CheckedInput>& inputs) {
    _checkedPage = page;
    _checkedInputs = inputs;
}

void AccountScreen::registerInputs() {
    if (_inputsRegistered)
        return;
    // Marked only once every input is in: a rule set that fails to load is tried again (and
    // reported again) at the next press instead of leaving the inputs unregistered for good.
    ValidatorManager& validators = _session->validatorManager();
    const ValidationMessageSink sink = accountMessageSink(this);
    for (const CheckedInput& input : _checkedInputs) {
        ThemedTextField* field = input.field;
        const bool trimmed = input.trimmed;
        validators.registerWidget(
            this, [field, trimmed] { return trimmed ? field->text().trimmed() : field->text(); }, input.id,
            _checkedPage, sink, input.rule);
    }
    _inputsRegistered = true;
}

PlainTextLabel* AccountScreen::addSubtitle() {
    auto* subtitle = new PlainTextLabel;
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignCenter);
    _frame->rows()->addWidget(subtitle);
    return subtitle;
}
