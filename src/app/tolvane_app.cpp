#include "app/tolvane_app.h"

#include "app/app_locales.h"
#include "app/route_screens.h"
#include "app/shell/main_shell.h"
#include "app/shell/theme_applier.h"
#include "app/theme_cross_fade.h"
#include "core/persistence/choice_saves.h"
#include "core/providers/theme_provider.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/qt_standard_texts.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/label_direction.h"
#include "shared/widgets/menu_placement.h"
#include "shared/widgets/snack_bar.h"

#include <QVBoxLayout>

namespace {
// The toolkit's own texts follow the locale the code names; a code that names none gets English.
AppLocale toolkitLocale(const QString& code) {
    const QLocale locale = AppLocales::forLanguageCode(code);
    for (AppLocale candidate : AppLocaleUtils::instance().supportedLocales()) {
        if (QLocale(languageCode(candidate)).language() == locale.language())
            return candidate;
    }
    return AppLocale::en;
}
} // namespace

TolvaneApp::TolvaneApp(Registry& registry, RouterNotifier& routers, StateHolder<QString>& languageCode,
                       ShellEnvironment& shell, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _languageCode(languageCode)
    , _texts(new TranslationProvider(LocaleSettings::current(), this)) {
    setObjectName(QStringLiteral("tolvaneApp"));
    // The style, palette and style sheet first: every page is then polished once, in its final
    // look, instead of once plainly and again for each of the three.
    new ThemeCrossFade(this, _registry.read(themeDataProvider));
    new ThemeApplier(_registry, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new RootNavigator(
        &routers,
        RootNavigator::Builders{[this](const RouterPage& page) { return buildRouteScreen(page, _registry); },
                                [this, &shell](AppRouter* router, QWidget* child) {
                                    return new MainShell(child, router, shell, _navigator);
                                }},
        this);
    layout->addWidget(_navigator);

    // Laid over every page: the keyboard focus shows wherever it is.
    new FocusRing(this);
    AppKeyboard::install();
    DialogFit::install();
    MenuPlacement::install();
    LabelDirection::install();
    // A palette or language that could not be saved is in use only until the application ends:
    // the user reads so at once, wherever they chose it.
    connect(_registry.read(choiceSavesProvider), &ChoiceSaves::notSaved, this,
            [this](const QString& message) { SnackBar::show(this, message, EditorSupport::errorColor); });
    // Start-up makes the user's state before the root view; some tests give none.
    if (_registry.contains(authProvider))
        connect(_registry.read(authProvider), &AuthNotifier::deviceIdNotKept, this,
                [this](const QString& message) { SnackBar::show(this, message, EditorSupport::errorColor); });
    connect(&_languageCode, &HolderBase::changed, this, &TolvaneApp::applyLocale);
    connect(_texts, &TranslationProvider::textsChanged, this, &TolvaneApp::applyTitle);
    applyLocale();
    applyTitle();
}

void TolvaneApp::applyLocale() {
    const QString code = _languageCode.state();
    QLocale::setDefault(AppLocales::forLanguageCode(code));
    QtStandardTexts::apply(toolkitLocale(code));
}

void TolvaneApp::applyTitle() {
    window()->setWindowTitle(_texts->texts().appTitle());
}
