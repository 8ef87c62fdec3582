#pragma once

#include "core/providers/state_holder.h"

#include <QWidget>

class Registry;
class RootNavigator;
class RouterNotifier;
class ShellEnvironment;
class TranslationProvider;

// The root view: the router's pages in the current theme and locale, with the interface texts
// handed down to every view.
class TolvaneApp final : public QWidget {
    Q_OBJECT

public:
    TolvaneApp(Registry& registry, RouterNotifier& routers, StateHolder<QString>& languageCode,
               ShellEnvironment& shell, QWidget* parent = nullptr);

    RootNavigator* navigator() const { return _navigator; }

private:
    void applyLocale();
    void applyTitle();

    Registry& _registry;
    StateHolder<QString>& _languageCode;
    TranslationProvider* _texts;
    RootNavigator* _navigator = nullptr;
};
