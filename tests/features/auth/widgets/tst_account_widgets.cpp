#include "core/providers/registry.h"
#include "features/auth/widgets/icon_rain.h"
#include "features/auth/widgets/sign_in_changes_question.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/test_main.h"
#include "support/ui/question_keys.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(AuthNotifier::ForeignChanges)
Q_DECLARE_METATYPE(AuthNotifier::HandOver)

class AccountWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Enter right after the question opened never discards the unsent changes: it keeps them
    // when that is offered, and stops the sign-in otherwise.
    void enterOnTheChangesQuestionLosesNothing_data() {
        QTest::addColumn<AuthNotifier::ForeignChanges>("whose");
        QTest::addColumn<AuthNotifier::HandOver>("answer");
        QTest::newRow("unknown account")
            << AuthNotifier::ForeignChanges::UnknownAccount << AuthNotifier::HandOver::Keep;
        QTest::newRow("other account")
            << AuthNotifier::ForeignChanges::OtherAccount << AuthNotifier::HandOver::Cancel;
    }
    void enterOnTheChangesQuestionLosesNothing() {
        QFETCH(AuthNotifier::ForeignChanges, whose);
        QFETCH(AuthNotifier::HandOver, answer);
        QWidget asker;
        asker.show();
        QTimer::singleShot(0, this, [&asker] {
            auto* question = asker.findChild<QDialog*>(QStringLiteral("signInChangesDialog"));
            QVERIFY(question);
            pressEnterOnQuestion(question);
        });
        QCOMPARE(TestSupport::run(askAboutForeignChanges(&asker, whose)), answer);
    }

    // The window asking went before an answer: the sign-in stops and nothing is discarded.
    void anUnansweredChangesQuestionStopsTheSignIn() {
        auto asker = std::make_unique<QWidget>();
        asker->show();
        std::optional<AuthNotifier::HandOver> answer;
        [](QWidget* asker, std::optional<AuthNotifier::HandOver>& answer) -> QCoro::Task<> {
            answer = co_await askAboutForeignChanges(asker, AuthNotifier::ForeignChanges::UnknownAccount);
        }(asker.get(), answer);
        QTRY_VERIFY(asker->findChild<QDialog*>(QStringLiteral("signInChangesDialog")));
        asker.reset();
        QTRY_COMPARE(answer, std::optional(AuthNotifier::HandOver::Cancel));
    }

    void digitsMoveFocusAndCompleteOnTheLastBox() {
        QStringList codes;
        TwoFactorDigits digits(Qt::darkBlue, Qt::white, [&codes](const QString& code) { codes << code; });
        digits.show();
        QApplication::setActiveWindow(&digits);
        QVERIFY(QTest::qWaitForWindowActive(&digits));
        const QList<TwoFactorDigitBox*> boxes = digits.boxes();
        boxes.at(0)->setFocus();
        for (const QChar c : QStringLiteral("a1b2c"))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QCOMPARE(QApplication::focusWidget(), boxes.at(5));
        QVERIFY(codes.isEmpty());
        QTest::keyClicks(boxes.at(5), QStringLiteral("9"));
        QCOMPARE(codes, QStringList{QStringLiteral("a1b2c9")});
        QCOMPARE(QApplication::focusWidget(), boxes.at(5));

        // Deleting the character of box 3 moves back to box 2; a box that is already empty
        // moves nothing.
        boxes.at(3)->setFocus();
        QTest::keyClick(boxes.at(3), Qt::Key_Backspace);
        QCOMPARE(QApplication::focusWidget(), boxes.at(2));
        boxes.at(3)->setFocus();
        QTest::keyClick(boxes.at(3), Qt::Key_Backspace);
        QCOMPARE(QApplication::focusWidget(), boxes.at(3));
        // A box keeps one character; a paste that is not a whole code stays in the box.
        QTest::keyClicks(boxes.at(3), QStringLiteral("xy"));
        QCOMPARE(boxes.at(3)->text(), QStringLiteral("x"));
    }

    void onlyTheLastBoxFilledSendsAShortCode() {
        QStringList codes;
        TwoFactorDigits digits(Qt::darkBlue, Qt::white, [&codes](const QString& code) { codes << code; });
        digits.boxes().at(5)->setText(QStringLiteral("7"));
        QCOMPARE(codes, QStringList{QStringLiteral("7")});
    }

    void pastingASixCharacterCodeFillsEveryBox() {
        FakeClipboard clipboard;
        QStringList codes;
        TwoFactorDigits digits(
            Qt::darkBlue, Qt::white, [&codes](const QString& code) { codes << code; }, &clipboard);
        digits.show();
        clipboard.setText(QStringLiteral("654321\n"));
        digits.boxes().at(2)->setFocus();
        QTest::keySequence(digits.boxes().at(2), QKeySequence::Paste);
        QCOMPARE(digits.code(), QStringLiteral("654321"));
        QCOMPARE(codes, QStringList{QStringLiteral("654321")});
        // Pasting the same code again still sends it.
        QTest::keySequence(digits.boxes().at(0), QKeySequence::Paste);
        QCOMPARE(codes.size(), 2);
    }

    void rainStartsOneIconThenOneEveryPeriod() {
        FakeClock clock;
        Registry registry;
        auto rain = std::make_unique<IconRain>(registry);
        rain->resize(800, 600);
        QCOMPARE(rain->fallingIcons().size(), 0);
        rain->show();
        QCOMPARE(rain->fallingIcons().size(), 1);
        clock.advanceMs(IconRain::kSpawnEveryMs - 1);
        rain->tick();
        QCOMPARE(rain->fallingIcons().size(), 1);
        clock.advanceMs(1);
        rain->tick();
        QCOMPARE(rain->fallingIcons().size(), 2);

        // Every icon's centre keeps 5 % off both edges; fall times follow the speed.
        for (int i = 0; i < 40; ++i) {
            clock.advanceMs(IconRain::kSpawnEveryMs);
            rain->tick();
            for (const FallingIcon& icon : rain->fallingIcons()) {
                QVERIFY(icon.fraction >= 0.05 && icon.fraction < 0.95);
                QVERIFY(icon.durationMs >= 17500 && icon.durationMs <= 24998);
                QVERIFY(icon.assetPath.startsWith(QStringLiteral("assets/icons/ui-multi/icon-")));
            }
            // Icons leave when their fall ends: five to seven on screen.
            QVERIFY(rain->fallingIcons().size() <= 7);
        }
        QVERIFY(rain->fallingIcons().size() >= 5);

        // A finished fall removes its icon; hidden, the backdrop stops its frames.
        clock.advanceMs(25000);
        rain->hide();
        QVERIFY(!rain->isAnimating());
        rain->tick();
        QVERIFY(rain->fallingIcons().isEmpty());
        // Off screen no icon starts.
        clock.advanceMs(IconRain::kSpawnEveryMs * 3);
        rain->tick();
        QVERIFY(rain->fallingIcons().isEmpty());
    }

    void rainPlacesIconsFromTopToBottomFading() {
        QCOMPARE(IconRain::animationValue(0.0), -0.1);
        QCOMPARE(IconRain::animationValue(1.0), 1.1);
        QVERIFY(IconRain::animationValue(0.25) < -0.1 + 1.2 * 0.25);
        QCOMPARE(IconRain::opacityAt(-0.1), 1.0);
        QCOMPARE(IconRain::opacityAt(0.5), 0.5);
        QCOMPARE(IconRain::opacityAt(1.1), 0.0);
        // Coming out at the top edge, an icon fades in over its own height instead of standing
        // there cut in half at full strength.
        QCOMPARE(IconRain::entryOpacity(-36, 36), 0.0);
        QCOMPARE(IconRain::entryOpacity(-18, 36), 0.25);
        QCOMPARE(IconRain::entryOpacity(0, 36), 0.5);
        QCOMPARE(IconRain::entryOpacity(36, 36), 1.0);
        QCOMPARE(IconRain::entryOpacity(400, 36), 1.0);
    }

    // The backdrop costs little: one painted layer without a widget or an effect per icon,
    // one picture per icon asset, and a modest frame rate.
    void rainIsOnePaintedLayer() {
        FakeClock clock;
        Registry registry;
        IconRain rain(registry);
        rain.resize(800, 600);
        rain.show();
        QVERIFY(rain.isAnimating());
        for (int i = 0; i < 6; ++i) {
            clock.advanceMs(IconRain::kSpawnEveryMs);
            rain.tick();
        }
        QVERIFY(rain.fallingIcons().size() >= 5);
        QVERIFY(rain.findChildren<QWidget*>().isEmpty());
        QVERIFY(IconRain::kFrameMs >= 30);
        QTRY_VERIFY(rain.pictureCount() > 0);
        QVERIFY(rain.pictureCount() <= int(IconRain::defaultIcons().size()));
        // An icon is drawn where the clock puts it: centred on its fraction, above the area at
        // the start and below it at the end.
        const FallingIcon& icon = rain.fallingIcons().constFirst();
        const QRect now = rain.iconRect(icon, clock.nowMs());
        QCOMPARE(now.size(), QSize(36, 36));
        QVERIFY(qAbs(now.x() + now.width() / 2.0 - icon.fraction * 800) <= 0.5);
        QVERIFY(rain.iconRect(icon, icon.startMs).bottom() < 0);
        QVERIFY(rain.iconRect(icon, icon.startMs + icon.durationMs).top() >= 600);
    }

    void twoVisitsFallDifferently() {
        FakeClock clock;
        Registry registry;
        QList<double> places;
        for (int visit = 0; visit < 2; ++visit) {
            IconRain rain(registry);
            rain.show();
            for (int i = 0; i < 3; ++i) {
                clock.advanceMs(IconRain::kSpawnEveryMs);
                rain.tick();
            }
            for (const FallingIcon& icon : rain.fallingIcons())
                places << icon.fraction;
        }
        QCOMPARE(places.size(), 8);
        QVERIFY(places.mid(0, 4) != places.mid(4, 4));
    }
};

TOLVANE_TEST_MAIN(AccountWidgetsTest)
#include "tst_account_widgets.moc"
