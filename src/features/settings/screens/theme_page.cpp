/*
 * Shows palettes as cards in a scroll area and swaps in the custom theme editor as a second page
 * of the same stack. The cards are not patched in place: a change in a watched provider or in the
 * column count queues a rebuild, which makes new content from provider state and hands it to the
 * scroll area. Choosing a card just writes its id to the palette provider, and the page follows
 * through that provider's change signal. While _editor is set, the list leaves the title bar
 * alone, and closing the editor sets the title again.
 */
#include "features/settings/screens/theme_page.h"

#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/navigation_rules.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/spawn.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/screens/theme_add_edit_page.h"
#include "features/settings/widgets/theme/add_custom_theme_tile.h"
#include "features/settings/widgets/theme/random_theme_tile.h"
#include "features/settings/widgets/theme/section_title.h"
#include "features/settings/widgets/theme/theme_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/kept_focus.h"
#include "shared/widgets/shell_host.h"

#include <QApplication>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The width one column needs before another is added, not the width a card gets, since columns
// stretch to share the row. A page 820 wide has 780 left after the two 20 pixel margins and gets 3
// columns, while one 819 wide gets 2.
constexpr int kCardWidth = 260;

// pageColors() fills these fields by position and they share one type, so reordering them would
// swap colours without a compile error.
struct PageColors {
    QColor panel;
    QColor accent;
    QColor text;
    QColor success;
};

// Each palette token is asked for together with a default. For the panel and accent that default
// is the scheme's container colour when it is valid, otherwise the plain secondary or primary one.
PageColors pageColors(Registry& registry) {
    const ThemePalette palette = currentViewPalette(registry);
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-600"),
                          scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary),
            palette.color(QStringLiteral("color-primary-500"),
                          scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary),
            palette.color(QStringLiteral("color-text-primary"), Qt::black),
            palette.color(QStringLiteral("color-success"), QColor(0xFF4CAF50))};
}
} // namespace

// Decides membership of the light section, not its order: cards follow the order of the provider's
// list. A palette that is neither custom nor named in one of the two id lists gets no card, though
// pickRandom() can still draw it.
const QStringList& ThemePage::lightPaletteIds() {
    static const QStringList ids = {QStringLiteral("dovizedi"), QStringLiteral("golden"),
                                    QStringLiteral("azure"), QStringLiteral("sunlit")};
    return ids;
}

const QStringList& ThemePage::darkPaletteIds() {
    static const QStringList ids = {QStringLiteral("indigo"), QStringLiteral("arctic"),
                                    QStringLiteral("ocean"), QStringLiteral("twilight")};
    return ids;
}

// Members are initialised in the order the class declares them. _listPage has to stay declared
// before _scroll and _back, which take it as their parent.
ThemePage::ThemePage(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _stack(new QStackedLayout(this))
    , _listPage(new QWidget(this))
    , _scroll(new QScrollArea(_listPage))
    , _back(new RoundBackButton(_listPage)) {
    setObjectName(QStringLiteral("ThemePage"));
    auto* column = new QVBoxLayout(_listPage);
    // The list scrolls below the back button, never under it.
    column->setContentsMargins(0, RoundBackButton::kClearance, 0, 0);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_scroll);
    _back->pinToStart(12, 12);
    // The navigator is looked up on each click, from wherever the page sits at that moment.
    // Without one the click does nothing.
    connect(_back, &QAbstractButton::clicked, this, [this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pop();
    });
    _stack->addWidget(_listPage);

    // These signals go through queueRebuild(), so several of them in one pass of the event loop
    // cost a single rebuild.
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &ThemePage::queueRebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &ThemePage::queueRebuild);
    connect(registry.read(customThemesProvider), &HolderBase::changed, this, &ThemePage::queueRebuild);
    bindRetranslate(this, [this] { rebuild(); });
}

void ThemePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title waits for the next pass of the event loop, and _editor is tested then rather than
    // now, so an editor opened in between keeps its title. With this page as context, the timer is
    // dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!_editor)
            setTitle();
    });
    updateBottomNav();
}

void ThemePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The same formula as in rebuild(), which is the place that stores _columns. The minimum of 1
    // matters there, because a width under 300 would give 0 and the card positions are found by
    // dividing by _columns.
    const int columns = qMax(1, (width() - 40) / kCardWidth);
    if (columns != _columns)
        queueRebuild();
    updateBottomNav();
}

void ThemePage::updateBottomNav() {
    // The shell's own navigation shows only on the top-level pages, so in a narrow window this
    // page brings it along, with the settings item selected.
    ShellHost* shell = ShellHost::of(this);
    if (!shell || window()->width() >= ShellHost::wideFrom) {
        // Deleting null is harmless, and the QPointer reads null afterwards, so a later narrow
        // layout starts without a bar.
        delete _bottomNav;
        return;
    }
    // The colours are read afresh on each call, so the call from rebuild() brings the bar in line
    // with a newly chosen palette.
    const PageColors colors = pageColors(_registry);
    _bottomNav = shell->placeBottomNav(_bottomNav, NavigationRules::SettingsIndex, colors.panel,
                                       colors.accent, colors.text, _listPage);
}

void ThemePage::setTitle() {
    _registry.read(titleBarProvider)->set(t().theme());
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    _scroll->setAccessibleName(t().theme());
}

void ThemePage::queueRebuild() {
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // The rebuild must not run inside the signal that asked for it. A card's click handler sets
    // the palette id, and rebuilding at once would delete that card while its handler is still
    // running.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

QList<ThemeCard*> ThemePage::cards() const {
    // Searches the current content at all depths, as cards sit inside grid holders. The pointers
    // are good until the next rebuild() deletes these cards.
    return _scroll->findChildren<ThemeCard*>();
}

void ThemePage::rebuild() {
    // Cleared first, so a change that arrives during the rebuild can queue another one.
    _rebuildQueued = false;
    _columns = qMax(1, (width() - 40) / kCardWidth);
    const Translations& texts = t();
    AllPalettesNotifier* all = _registry.read(allPalettesProvider);
    const PageColors colors = pageColors(_registry);
    // The scroll position and the focus have to be taken while the old content still exists;
    // setWidget() below deletes it.
    const int scrolled = _scroll->verticalScrollBar()->value();
    const KeptFocus focus(_scroll->widget());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("themeContent"));
    auto* column = new QVBoxLayout(content);
    // The last tiles scroll clear of the bottom navigation a narrow window lays over the list.
    column->setContentsMargins(20, 4, 20, ShellHost::bottomNavHeight + 2 * ShellHost::bottomNavMargin);
    column->setSpacing(14);

    // The error is tested before the value, so a failed load shows the message even if the
    // provider still holds palettes.
    if (!all->error().isEmpty()) {
        column->addStretch(1);
        column->addWidget(new GlyphIcon(GlyphIcon::Glyph::Error, QColor(0xFFF44336), 48, content), 0,
                          Qt::AlignHCenter);
        auto* message = styledLabel(QStringLiteral("Failed to load themes: ") + all->error(), 14, 400,
                                    colors.text, content);
        message->setObjectName(QStringLiteral("themesError"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(message);
        auto* retry = new QPushButton(texts.retry(), content);
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(filledButtonStyle(colors.accent));
        connect(retry, &QPushButton::clicked, this,
                [all] { spawn(all->reload(), QStringLiteral("ThemePage.retry")); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(2);
    } else if (!all->hasValue()) {
        column->addStretch(1);
        auto* progress = new QProgressBar(content);
        progress->setObjectName(QStringLiteral("themesLoading"));
        // A range of 0 to 0 makes the bar a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(200);
        column->addWidget(progress, 0, Qt::AlignHCenter);
        column->addStretch(1);
    } else {
        const QString currentId = _registry.read(currentPaletteIdProvider)->state();
        const ThemeCard::Colors cardColors{colors.panel, colors.text, colors.success};
        const auto grid = [&](const QList<ThemePalette>& palettes) {
            auto* holder = new QWidget(content);
            auto* layout = new QGridLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(14);
            for (qsizetype i = 0; i < palettes.size(); ++i) {
                const ThemePalette& palette = palettes.at(i);
                // The callbacks live as long as the card, longer than the list behind this
                // reference, so they capture a copy of the id.
                const QString id = palette.id;
                // Stays empty for palettes that are not custom, as there is no custom theme to
                // edit behind them.
                std::function<void()> longPress;
                if (palette.isCustom)
                    longPress = [this, id] { editCustom(id); };
                auto* card = new ThemeCard(
                    _registry, palette, palette.id == currentId,
                    [this, id] { _registry.read(currentPaletteIdProvider)->set(id); }, longPress, cardColors,
                    holder);
                // Fills row by row: with 3 columns, the card at index 4 goes to row 1, column 1.
                layout->addWidget(card, int(i / _columns), int(i % _columns));
            }
            // Stretching the empty columns too keeps cards equally wide in a short row. A lone
            // card in 3 columns takes about a third of the width instead of all of it.
            for (int c = 0; c < _columns; ++c)
                layout->setColumnStretch(c, 1);
            return holder;
        };
        // Custom palettes are left out even if their id matches, so none appears both here and in
        // the custom section.
        const auto group = [&](const QStringList& ids) {
            QList<ThemePalette> out;
            for (const ThemePalette& p : all->palettes()) {
                if (ids.contains(p.id) && !p.isCustom)
                    out << p;
            }
            return out;
        };
        column->addWidget(new RandomThemeTile(
            _registry, colors.panel, colors.accent, colors.text, [this] { pickRandom(); }, content));
        const QList<ThemePalette> light = group(lightPaletteIds());
        if (!light.isEmpty()) {
            column->addSpacing(6);
            column->addWidget(new SectionTitle(texts.lightMode(), colors.text, content));
            column->addWidget(grid(light));
        }
        const QList<ThemePalette> dark = group(darkPaletteIds());
        if (!dark.isEmpty()) {
            column->addSpacing(6);
            column->addWidget(new SectionTitle(texts.darkMode(), colors.text, content));
            column->addWidget(grid(dark));
        }
        QList<ThemePalette> custom;
        for (const ThemePalette& p : all->palettes()) {
            if (p.isCustom)
                custom << p;
        }
        column->addSpacing(6);
        // Unlike the light and dark headings, this one is shown without any palettes, because the
        // add tile below belongs to it.
        column->addWidget(new SectionTitle(texts.proThemesSection(), colors.text, content));
        if (!custom.isEmpty())
            column->addWidget(grid(custom));
        column->addWidget(new AddCustomThemeTile(
            colors.panel, colors.text, [this] { openEditor(std::nullopt); }, content));
        column->addStretch(1);
        // Keeps the add tile clear of the floating navigation of the narrow layout.
        column->addSpacing(96);
    }
    // The scroll area takes ownership of the new content and deletes the old, including its cards.
    // The scroll position goes back after this, since the bar limits a value to its current range.
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrolled);
    // The card just chosen keeps the focus in the new cards.
    if (focus.restore(content))
        _scroll->ensureWidgetVisible(QApplication::focusWidget());
    // The button lies outside the column layout, over the list, so it has to stay on top of its
    // siblings.
    _back->raise();
    updateBottomNav();
    // A provider can change while this page is hidden or covered by the editor, and the title then
    // belongs to another page.
    if (isVisible() && !_editor)
        setTitle();
}

void ThemePage::pickRandom() {
    const QList<ThemePalette>& palettes = _registry.read(allPalettesProvider)->palettes();
    if (palettes.isEmpty())
        return;
    QRandomGenerator generator(QRandomGenerator::system()->generate());
    // bounded(n) gives 0 to n - 1, and the check above rules out n = 0. The draw includes custom
    // palettes and may hit the current one again.
    const ThemePalette& pick = palettes.at(qsizetype(generator.bounded(quint32(palettes.size()))));
    _registry.read(currentPaletteIdProvider)->set(pick.id);
}

void ThemePage::editCustom(const QString& paletteId) {
    for (const CustomThemeModel& theme : _registry.read(customThemesProvider)->state()) {
        // Cards carry palette ids, so each theme's own id is converted before comparing. If no
        // theme matches, nothing opens.
        if (customPaletteId(theme.id) == paletteId) {
            openEditor(theme);
            return;
        }
    }
}

void ThemePage::openEditor(const std::optional<CustomThemeModel>& theme) {
    // An editor that is still open is replaced, with its deletion left to the event loop so that
    // its running handlers can finish.
    if (_editor)
        _editor->deleteLater();
    auto* editor = new ThemeAddEditPage(_registry, theme, this);
    connect(editor, &ThemeAddEditPage::closed, this, &ThemePage::closeEditor);
    _editor = editor;
    _stack->addWidget(editor);
    _stack->setCurrentWidget(editor);
}

void ThemePage::closeEditor() {
    // A second closed() signal finds _editor already null and does nothing.
    if (!_editor)
        return;
    QWidget* editor = _editor;
    _editor = nullptr;
    _stack->setCurrentWidget(_listPage);
    _stack->removeWidget(editor);
    // closed() comes from the editor itself, whose code may still be on the call stack, so it must
    // not be deleted directly.
    editor->deleteLater();
    // The page as a whole was not hidden, so no showEvent() will put the title back.
    setTitle();
}
