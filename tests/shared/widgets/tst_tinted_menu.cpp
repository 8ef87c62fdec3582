#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/material_scheme.h"
#include "shared/widgets/tinted_menu.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>

namespace {
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kGreen(0x2E, 0x7D, 0x32);

// Every shipped palette, and a dark red one on which neither the red nor the green reads as it is.
const QList<ThemePalette>& palettes() {
    static const QList<ThemePalette> all = [] {
        Registry registry;
        auto* shipped = registry.read(allPalettesProvider);
        TestSupport::run(shipped->reload());
        QList<ThemePalette> out = shipped->palettes();
        ThemePalette darkRed;
        darkRed.id = QStringLiteral("dark_red");
        for (const auto& [token, colour] : {std::pair{"color-primary-500", "#8a2a2a"},
                                            {"color-primary-600", "#4a1010"},
                                            {"color-primary-700", "#3a0808"},
                                            {"color-surface", "#5a1414"},
                                            {"color-text-primary", "#ffffff"}})
            darkRed.colors.insert(QLatin1String(token), QColor(QLatin1String(colour)));
        out << darkRed;
        return out;
    }();
    return all;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Menus as the application shows them: the Fusion style under the theme's palette and sheet.
void applyTheme(const ThemePalette& palette) {
    const ThemeData theme = ThemeData::fromColors(palette.colors);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

struct Entries {
    QAction* role;
    QAction* ban;
    QAction* unban;
    QAction* remove;
};

Entries fill(QMenu& menu) {
    return {menu.addAction(QStringLiteral("Make Owner")), menu.addAction(QStringLiteral("Ban")),
            menu.addAction(QStringLiteral("Unban")), menu.addAction(QStringLiteral("Remove"))};
}

// The pixels of an entry that differ from its ground (its letters), in the entry's own place.
QList<QPoint> inked(const QImage& image, const QRect& entry) {
    const QRgb ground = image.pixel(entry.left() + 2, entry.center().y());
    QList<QPoint> out;
    for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.left(); x <= entry.right(); ++x)
            if (image.pixel(x, y) != ground)
                out << QPoint(x, y) - entry.topLeft();
    return out;
}

QRect boundingBox(const QList<QPoint>& points) {
    QRect box;
    for (const QPoint& p : points)
        box |= QRect(p, QSize(1, 1));
    return box;
}
} // namespace

class TintedMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    void cleanup() {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // In every palette, at rest and under the highlight, a tinted entry's letters are its colour
    // (moved only as far as it takes to read 4.5:1), where the menu's own letters would be, and
    // nothing of the menu's text colour shows under them; the other entries keep the menu's.
    void entriesReadInTheirOwnColour_data() {
        QTest::addColumn<int>("palette");
        for (int i = 0; i < palettes().size(); ++i)
            QTest::addRow("%s", qPrintable(palettes().at(i).id)) << i;
    }
    void entriesReadInTheirOwnColour() {
        QFETCH(int, palette);
        applyTheme(palettes().at(palette));
        TintedMenu menu;
        const Entries tinted = fill(menu);
        menu.setEntryColor(tinted.ban, kRed);
        menu.setEntryColor(tinted.unban, kGreen);
        menu.setEntryColor(tinted.remove, kRed);
        QMenu plainMenu;
        fill(plainMenu);
        menu.popup(QPoint(40, 40));
        plainMenu.popup(QPoint(300, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY(QTest::qWaitForWindowExposed(&plainMenu));
        QCOMPARE(menu.size(), plainMenu.size());
        const QColor menuText = menu.palette().color(QPalette::ButtonText);

        for (QAction* highlighted : {tinted.role, tinted.ban, tinted.unban, tinted.remove}) {
            const int index = int(menu.actions().indexOf(highlighted));
            menu.setActiveAction(highlighted);
            plainMenu.setActiveAction(plainMenu.actions().at(index));
            const QImage shown = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage plainShown = plainMenu.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), menu.size());
            for (int i = 0; i < menu.actions().size(); ++i) {
                QAction* entry = menu.actions().at(i);
                const QString where = entry->text() + (entry == highlighted ? QStringLiteral(" (highlighted)")
                                                                            : QStringLiteral(" (at rest)"));
                const QRect place = menu.actionGeometry(entry);
                QCOMPARE(place, plainMenu.actionGeometry(plainMenu.actions().at(i)));
                // Where the letters lie and how they are shaped is the style's: the same pixels
                // are inked as on a menu with no colours of its own (give or take the faintest
                // edge pixels, which one colour rounds to the ground and another does not).
                const QList<QPoint> ink = inked(shown, place);
                const QList<QPoint> plainInk = inked(plainShown, place);
                QCOMPARE(boundingBox(ink), boundingBox(plainInk));
                QVERIFY2(std::abs(ink.size() - plainInk.size()) * 20 <= plainInk.size(),
                         qPrintable(QStringLiteral("%1: %2 pixels, %3 plain")
                                        .arg(where)
                                        .arg(ink.size())
                                        .arg(plainInk.size())));

                const QColor ground = shown.pixel(place.left() + 2, place.center().y());
                QCOMPARE(ground.rgb(), plainShown.pixel(place.left() + 2, place.center().y()));
                const QColor wanted = entry == tinted.role
                                          ? menu.palette().color(QPalette::ButtonText)
                                          : TintedMenu::letterColor(menu.entryColor(entry), ground);
                // The strongest of the letters' pixels is their colour (a stroke covers whole
                // pixels); the menu's own text colour shows nowhere under a tinted entry.
                QColor strongest = ground;
                int menus = 0;
                for (const QPoint& at : ink) {
                    const QColor pixel = shown.pixel(place.topLeft() + at);
                    if (contrastRatio(pixel, ground) > contrastRatio(strongest, ground))
                        strongest = pixel;
                    menus += near(pixel, menuText) && !near(menuText, wanted);
                }
                const QString seen = QStringLiteral("%1: %2 on %3, wanted %4")
                                         .arg(where, strongest.name(), ground.name(), wanted.name());
                QVERIFY2(near(strongest, wanted), qPrintable(seen));
                QVERIFY2(contrastRatio(strongest, ground) >= 4.5, qPrintable(seen));
                QVERIFY2(menus == 0, qPrintable(seen));
                // The entry's own colour is kept wherever it reads, and moved where it does not.
                if (entry != tinted.role)
                    QCOMPARE(wanted.rgb() == menu.entryColor(entry).rgb(),
                             contrastRatio(menu.entryColor(entry), ground) >= 4.5);
            }
        }
    }

    // The tinted entries stay the menu's entries: the keys move to them and choose them, and a
    // screen reader meets them as menu items with their own names.
    void tintedEntriesAreChosenAsAnyOther() {
        TintedMenu menu;
        const Entries entries = fill(menu);
        menu.setEntryColor(entries.ban, kRed);
        menu.setEntryColor(entries.remove, kRed);
        QSignalSpy chosen(&menu, &QMenu::triggered);
        menu.popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&menu);
        QVERIFY(face);
        QCOMPARE(face->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(face->child(i)->role(), QAccessible::MenuItem);
            QCOMPARE(face->child(i)->text(QAccessible::Name), menu.actions().at(i)->text());
        }
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(menu.activeAction(), entries.remove);
        QTest::keyClick(&menu, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<QAction*>(), entries.remove);
        QVERIFY(!menu.isVisible());

        // A colour taken away gives the entry the menu's own again; a deleted entry is forgotten.
        menu.setEntryColor(entries.ban, QColor());
        QVERIFY(!menu.entryColor(entries.ban).isValid());
        const QAction* gone = entries.remove;
        delete entries.remove;
        QVERIFY(!menu.entryColor(gone).isValid());
    }
};

TOLVANE_TEST_MAIN(TintedMenuTest)
#include "tst_tinted_menu.moc"
