/*
 * Gives editor pages their common parts: the scrolling form, the busy ring, the floating save
 * button, snack bars, ways to leave, and failure reports. The only state kept between calls is a
 * property that navigateBack sets on a page while its leaving waits. A button from
 * floatingSaveButton has neither label nor place until updateSaveButton is called.
 * registerTitleRule gives the validator a messageSink, and titleRulePasses later asks the same
 * validator about the rule.
 */
#include "shared/widgets/editor_support.h"

#include "core/database/store_unusable_error.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace EditorSupport {
// The three colours are returned by value, so a form built with them keeps them through a palette
// change until it asks again.
FormColors formColors(Registry& registry) {
    const ThemePalette palette =
        safeGetPalette(registry.read(allPalettesProvider)->palettes(),
                       registry.read(currentPaletteIdProvider)->state(), BuiltInPalettes::dovizedi());
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

QWidget* busyIndicator(QWidget* parent, const QString& text) {
    auto* host = new QWidget(parent);
    auto* ring = new QProgressBar(host);
    // An empty range, 0 to 0, makes QProgressBar show endless motion instead of a percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    auto* column = new QVBoxLayout(host);
    if (text.isEmpty()) {
        column->addWidget(ring, 0, Qt::AlignCenter);
        return host;
    }
    // Equal stretches above and below keep ring and label together in the middle; without them the
    // spare height would be shared out between the two and part them.
    column->addStretch(1);
    column->addWidget(ring, 0, Qt::AlignCenter);
    auto* label = new QLabel(text, host);
    label->setObjectName(QStringLiteral("loadingText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignCenter);
    column->addStretch(1);
    return host;
}

ScrollingForm scrollingForm(QWidget* page, const QMargins& margins, int spacing) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget takes ownership. Its layout is in place before that,
    // as QScrollArea requires, and fields can still be added to the column afterwards.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return {outer, scroll, column};
}

QPushButton* floatingSaveButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("floatingSave"));
    button->setCursor(Qt::PointingHandCursor);
    // readableOn picks the label's colour against this background and the focus border takes the
    // same one. The disabled shade is written out in the sheet, so it does not follow a change
    // here.
    const QColor brand(0x5B, 0x4E, 0xE8);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "border-radius: 16px; padding: 12px 22px;"
                                         " font-weight: 600; } QPushButton:disabled { background: #7D73EC; } "
                                         "QPushButton:focus { border: 2px solid %2; }")
                              .arg(brand.name(), readableOn(brand, Qt::white).name()));
    return button;
}

// The message is copied into a QString before the task is made, so the task does not need the
// exception to outlive the caller's catch block. log must not be null.
void logReadFailure(UserActivityLogger* log, const QString& editor, const std::exception& error) {
    spawn(log->logError(QString::fromUtf8(error.what()), std::nullopt, editor),
          QStringLiteral("EditorSupport.logReadFailure"));
}

namespace {
// The page is the navigator's, and a page came over it (an alarm ringing, a notice's page).
bool coveredIn(const RootNavigator* navigator, const QWidget* page) {
    // A page nested inside the current page counts as shown, since top is then its ancestor. With
    // no current page, or a page outside this navigator, the answer is false as well.
    const QWidget* top = navigator->currentPage();
    return top && top != page && !top->isAncestorOf(page) && navigator->isAncestorOf(page);
}
} // namespace

// True also comes back when the leaving is only put off, so the caller must not take it to mean
// that the page is gone.
bool navigateBack(QWidget* page) {
    RootNavigator* navigator = NavigatorSteps::nearest(page);
    if (!navigator)
        return false;
    if (coveredIn(navigator, page)) {
        // Left while a page lies over it (a question answered under an alarm's ringing page): it
        // goes once it shows again, rather than take the page over it away.
        static constexpr const char* kLeavingWhenShown = "tolvaneLeavingWhenShown";
        // A second call while the first still waits adds nothing; otherwise each call would make
        // its own connection and pop once more.
        if (page->property(kLeavingWhenShown).toBool())
            return true;
        page->setProperty(kLeavingWhenShown, true);
        // The lambda has to end its own connection, whose handle exists only after connect
        // returns, hence a shared holder filled in afterwards. With page as the context object the
        // connection ends with the page, so the captured pointer is not used after that.
        auto watch = std::make_shared<QMetaObject::Connection>();
        *watch = QObject::connect(navigator, &RootNavigator::pagesChanged, page, [navigator, page, watch] {
            // With two pages on top, closing one still returns here and the wait goes on.
            if (coveredIn(navigator, page))
                return;
            QObject::disconnect(*watch);
            page->setProperty(kLeavingWhenShown, false);
            // coveredIn is also false once the page has been taken out of the navigator, so a page
            // that is not visible must not pop: another page would go in its place.
            if (page->isVisible())
                NavigatorSteps::popOr(navigator, RoutePaths::workspaces);
        });
        return true;
    }
    NavigatorSteps::popOr(navigator, RoutePaths::workspaces);
    return true;
}

void navigateTo(QWidget* page, const QString& location) {
    if (RootNavigator* navigator = NavigatorSteps::nearest(page))
        navigator->push(location);
}

ValidationMessageSink messageSink(QWidget* page) {
    // The sink may be kept longer than the page lives; the guarded pointer is null by then and the
    // message is dropped.
    QPointer<QWidget> guard(page);
    return [guard](const QString&, const QString& text, int durationMs, const QString& messageType) {
        if (!guard)
            return;
        SnackBar::hideCurrent(guard);
        // Only the exact type "error" is red. A duration of 0 or less becomes 3000 ms, while 500
        // stays 500.
        SnackBar::show(guard, text, messageType == QStringLiteral("error") ? errorColor : noticeColor,
                       durationMs > 0 ? durationMs : messageDurationMs);
    };
}

QCoro::Task<bool> confirmDiscard(QWidget* page) {
    return confirmAction(page, t().discardChanges(), t().discardChangesMessage(), t().keepEditing(),
                         t().discard());
}

void showMessage(QWidget* page, const QString& text, bool isError) {
    SnackBar::hideCurrent(page);
    SnackBar::show(page, text, isError ? errorColor : noticeColor, messageDurationMs);
}

void showSuccess(QWidget* page, const QString& text) {
    SnackBar::hideCurrent(page);
    SnackBar::show(page, text, successColor, messageDurationMs);
}

void registerTitleRule(Registry& registry, QWidget* page, std::function<QString()> title, const QString& rule,
                       const QString& screen, const QString& field, const QString& editor) {
    // A failure ends in the log and is not passed on, so the editor still opens, without its title
    // rule.
    try {
        registry.read(appManagersProvider)
            ->validatorManager()
            ->registerWidget(page, std::move(title), rule, screen, messageSink(page), field);
    } catch (const std::exception& e) {
        spawn(registry.read(activityLoggerProvider)
                  ->logError(QString::fromUtf8(e.what()), std::nullopt, editor),
              QStringLiteral("EditorSupport.registerTitleRule"));
    }
}

bool titleRulePasses(Registry& registry, QWidget* page, const QString& rule) {
    try {
        return registry.read(appManagersProvider)->validatorManager()->validate(rule, page).isValid;
    } catch (const ValidationError&) {
        // Only ValidationError counts as a pass; other exceptions reach the caller.
        return true;
    }
}

void updateSaveButton(QPushButton* button, QWidget* area, bool editing, bool saving) {
    if (!button)
        return;
    button->setText(saving ? t().saving() : editing ? t().update() : t().create());
    button->setEnabled(!saving);
    // The label was just changed, and the placing below needs the button's new size.
    button->adjustSize();
    if (area) {
        // In an area of 400 by 600, a button of 120 by 40 goes to 256, 536. move counts from the
        // button's parent, so area must be that parent or share its origin. A resized area needs
        // another call.
        button->move(area->width() - button->width() - 24, area->height() - button->height() - 24);
        button->raise();
    }
}

void reportSaveFailure(QWidget* page, UserActivityLogger* log, const QString& editor,
                       const QString& logPrefix, const std::exception& error,
                       const std::function<QString(const QString&)>& message) {
    // For the prefix "Timing save failed: " and the error "disk full", the log gets "Timing save
    // failed: Exception: disk full" and message is given "Exception: disk full". For a
    // StoreUnusableError message is not called.
    const QString text = QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    spawn(log->logError(logPrefix + text, std::nullopt, editor),
          QStringLiteral("EditorSupport.reportSaveFailure"));
    // A store that refuses its file says why the change stays on screen, in every editor.
    showMessage(page, dynamic_cast<const StoreUnusableError*>(&error) ? t().storeUnusableChangeKept()
                                                                      : message(text));
}
} // namespace EditorSupport
