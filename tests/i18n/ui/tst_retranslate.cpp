/*
 * Switches the application's language at run time and checks that a live widget takes on the new
 * texts, and that the layout direction and Qt's own strings change with it. The widget binds a
 * callback that refills its labels and counts its runs, which tells a needed refresh from a
 * redundant one. The locale is shared by the whole process: one test leaves German set, and the
 * Arabic one sets its own locale and goes back to English at the end.
 */
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The horizontal extent of the dark pixels of a light image.
std::pair<int, int> inkedColumns(const QImage& image) {
    // With no dark pixel these start values come back unchanged, for example {200, -1} for an
    // image 200 pixels wide, so a caller can tell an empty grab by last < first.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

class SettingsTitle final : public QWidget {
public:
    SettingsTitle() {
        auto* layout = new QVBoxLayout(this);
        // The labels are made without a parent by the member initialisers, which run before this
        // body; adding them to the layout makes this widget their owner.
        layout->addWidget(_title);
        layout->addWidget(_hint);
        setStyleSheet(QStringLiteral("background: white; color: black; font-size: 20px;"));
        bindRetranslate(this, [this] { retranslate(); });
    }

    int renders = 0;
    QLabel* _title = new QLabel;
    QLabel* _hint = new QLabel;

private:
    void retranslate() {
        // Counts each run, even one that sets the same texts again, which comparing the texts
        // alone would not show.
        ++renders;
        const Translations& texts = contextTexts();
        _title->setText(directedText(texts.settings()));
        _hint->setText(directedText(texts.version()));
    }
};
} // namespace

class RetranslateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { _provider = new TranslationProvider(this); }

    void aWidgetFollowsTheLanguageOnlyWhenItsTextsChange() {
        SettingsTitle widget;
        widget.show();
        QCOMPARE(widget._title->text(), QStringLiteral("Settings"));
        QCOMPARE(widget.renders, 1);

        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::de));
        QTRY_COMPARE(widget._title->text(), QStringLiteral("Einstellungen"));
        QCOMPARE(widget.renders, 2);
        QCOMPARE(t().settings(), QStringLiteral("Einstellungen"));
        // Qt's own texts (standard buttons, context menus) follow as well.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));

        // The locale is already German. Pending events are run before the count is read, so a
        // refresh that was merely queued would show up as a third render.
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::de));
        QCoreApplication::processEvents();
        QCOMPARE(widget.renders, 2);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    void arabicReadsRightToLeft() {
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::ar));
        SettingsTitle widget;
        widget.resize(420, 120);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(widget._title->layoutDirection(), Qt::RightToLeft);
        // The table holds no direction marks; display adds one, so a line that opens with a Latin
        // word or a digit still reads right to left.
        QCOMPARE(widget._title->text(), QString(QChar(0x200F)) + QStringLiteral("الإعدادات"));
        QVERIFY(!TranslationsAr().settings().startsWith(QChar(0x200F)));

        // Only the title label is grabbed, so ink from the hint cannot shift the measured columns.
        const QImage title = widget._title->grab().toImage();
        // Set TOLVANE_SCREENSHOT_DIR to look at the grab.
        if (const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOT_DIR"); !dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(QStringLiteral("arabic_label.png")));
        // In a grab 400 wide, ink in columns 310 to 398 passes below, as 310 > 200; left-aligned
        // text would start near 0 and fail.
        const auto [first, last] = inkedColumns(title);
        QVERIFY(last > first);
        // Right-aligned: the text ends at the right edge and leaves the left side empty.
        QVERIFY2(first > title.width() / 2,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(first).arg(last).arg(title.width())));

        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        QTRY_COMPARE(widget._title->text(), QStringLiteral("Settings"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

private:
    TranslationProvider* _provider = nullptr;
};

TOLVANE_TEST_MAIN(RetranslateTest)
#include "tst_retranslate.moc"
