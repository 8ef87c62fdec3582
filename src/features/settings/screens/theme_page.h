#pragma once

#include "core/providers/theme_palette.h"
#include "features/settings/models/custom_theme_model.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class Registry;
class QScrollArea;
class QStackedLayout;
class RoundBackButton;
class ThemeCard;

// Chooses the palette of the whole application: a random pick, the light and
// dark palettes, the user's custom themes and the way to make a new one. The
// custom theme editor opens as a page on top of this one.
class ThemePage final : public QWidget {
    Q_OBJECT

public:
    explicit ThemePage(Registry& registry, QWidget* parent = nullptr);

    // Sets a palette drawn uniformly from the whole list (nothing when the list
    // is empty).
    void pickRandom();
    // Opens the editor for a theme, or for a new one.
    void openEditor(const std::optional<CustomThemeModel>& theme);
    QWidget* editor() const { return _editor; }
    // The floating navigation laid over the page in narrow windows, or nullptr.
    QWidget* bottomNav() const { return _bottomNav; }
    QList<ThemeCard*> cards() const;

    static const QStringList& lightPaletteIds();
    static const QStringList& darkPaletteIds();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void queueRebuild();
    void rebuild();
    void setTitle();
    void updateBottomNav();
    void closeEditor();
    void editCustom(const QString& paletteId);

    Registry& _registry;
    QStackedLayout* _stack;
    QWidget* _listPage;
    QScrollArea* _scroll;
    RoundBackButton* _back;
    QPointer<QWidget> _editor;
    QPointer<QWidget> _bottomNav;
    bool _rebuildQueued = false;
    int _columns = 0;
};
