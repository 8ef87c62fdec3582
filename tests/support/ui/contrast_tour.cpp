#include "support/ui/contrast_tour.h"

#include <QAbstractAnimation>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

ContrastTour::ContrastTour(QString palette, std::function<bool(const PaintedMark&)> allowed,
                           std::function<int()> inFlight)
    : _palette(std::move(palette))
    , _allowed(std::move(allowed))
    , _inFlight(std::move(inFlight))
    , _folder(qEnvironmentVariable("TOLVANE_SCREENSHOTS"))
    , _report(qEnvironmentVariableIsSet("TOLVANE_CONTRAST_REPORT")) {
}

void ContrastTour::settle(bool first) {
    if (first) {
        // The store's work ends, or stays where it is for a while: work whose caller never
        // resumes would otherwise hold up every look.
        QElapsedTimer still;
        still.start();
        int last = _inFlight();
        (void)QTest::qWaitFor(
            [&] {
                const int now = _inFlight();
                if (now != last) {
                    last = now;
                    still.restart();
                }
                return now == 0 || still.elapsed() >= 200;
            },
            2000);
    }
    // Pages slide and fade in on the toolkit's animation timers, the cards of a list one after
    // the other; on a busy machine they end later, and the marks are read once every entrance
    // has ended (an endless one, a busy indicator, is not waited for).
    QTest::qWait(first ? 450 : 20);
    (void)QTest::qWaitFor(
        [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (QAbstractAnimation* a : top->findChildren<QAbstractAnimation*>()) {
                    if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1)
                        return false;
                }
            }
            return true;
        },
        5000);
}

void ContrastTour::judge(QWidget* root, const QRect& region, const QString& where) {
    if (!_folder.isEmpty())
        root->grab(region.isEmpty() ? root->rect() : region)
            .save(QDir(_folder).filePath(
                QStringLiteral("contrast-%1-%2.png")
                    .arg(_palette, QString(where).replace(QLatin1Char('/'), QLatin1Char('_')))));
    // For the figures of a report: every mark measured, with its ratio.
    if (_report) {
        for (const ContrastFinding& finding : measuredMarks(root, region))
            qInfo().noquote() << _palette << where << finding.describe();
    }
    for (const ContrastFinding& finding : lowContrastMarks(root, region)) {
        if (_allowed(finding.mark))
            continue;
        const QString key = finding.mark.text + finding.mark.widget->metaObject()->className() +
                            finding.shown.name() + finding.ground.name();
        if (!_seen.contains(key)) {
            _seen.insert(key);
            _faint << where + QStringLiteral(": ") + finding.describe();
        }
    }
}

void ContrastTour::scrollThrough(QWidget* root, const QString& where) {
    // Outer areas come before the areas inside them.
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        QScrollBar* down = area->verticalScrollBar();
        QScrollBar* across = area->horizontalScrollBar();
        if (!area->isVisible() ||
            (down->maximum() <= down->minimum() && across->maximum() <= across->minimum()))
            continue;
        PaintedMark owner;
        owner.widget = area->viewport();
        if (_allowed(owner))
            continue;
        // An area inside another is brought into the outer one's view first.
        for (QWidget* w = area->parentWidget(); w && w != root; w = w->parentWidget()) {
            if (auto* outer = qobject_cast<QScrollArea*>(w); outer && outer->widget())
                outer->ensureWidgetVisible(area, 0, 0);
        }
        const int downAt = down->value();
        const int acrossAt = across->value();
        // A viewport at a time, a little overlapping, so no mark falls between two looks.
        const auto stepOf = [](QScrollBar* bar) { return std::max(16, bar->pageStep() - 24); };
        for (int y = down->minimum();; y = std::min(y + stepOf(down), down->maximum())) {
            down->setValue(y);
            for (int x = across->minimum();; x = std::min(x + stepOf(across), across->maximum())) {
                across->setValue(x);
                settle(false);
                QWidget* viewport = area->viewport();
                const QRect shown = viewport->visibleRegion().boundingRect();
                if (!shown.isEmpty())
                    judge(root, QRect(viewport->mapTo(root, shown.topLeft()), shown.size()),
                          where + QStringLiteral(" (scrolled)"));
                if (x >= across->maximum())
                    break;
            }
            if (y >= down->maximum())
                break;
        }
        down->setValue(downAt);
        across->setValue(acrossAt);
    }
}

void ContrastTour::look(QWidget* root, const QString& where) {
    settle(true);
    judge(root, QRect(), where);
    scrollThrough(root, where);
}

void ContrastTour::lookAtMenu(QMenu* menu, QWidget* anchor, const QString& where) {
    QVERIFY2(menu, qPrintable(where));
    menu->popup(anchor->mapToGlobal(QPoint(200, 200)));
    QTRY_VERIFY(menu->isVisible());
    settle(true);
    judge(menu, QRect(), where);
    scrollThrough(menu, where);
    judgeEntries(menu, where);
    menu->close();
}

void ContrastTour::judgeEntries(QMenu* menu, const QString& where) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
            continue;
        menu->setActiveAction(action);
        settle(false);
        judge(menu, menu->actionGeometry(action),
              where + QStringLiteral(", \"%1\" highlighted").arg(action->text()));
    }
    menu->setActiveAction(nullptr);
}

bool ContrastTour::lookAtShown(const QString& where, const std::function<QWidget*()>& shown,
                               const std::function<void()>& open) {
    bool judged = false;
    // Runs inside the window's own loop where `open` blocks, after it where it does not.
    QTimer::singleShot(0, qApp, [&] {
        (void)QTest::qWaitFor([&shown] { return shown() != nullptr; }, 5000);
        QPointer<QWidget> window = shown();
        if (!window)
            return;
        look(window, where);
        if (auto* menu = qobject_cast<QMenu*>(window.data()))
            judgeEntries(menu, where);
        judged = true;
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else if (window)
            window->close();
    });
    open();
    (void)QTest::qWaitFor([&judged] { return judged; }, 8000);
    return judged;
}

bool ContrastTour::lookAtDialog(const QString& where, const std::function<void()>& open) {
    return lookAtShown(
        where, [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }, open);
}

bool ContrastTour::lookAtPopup(const QString& where, const std::function<void()>& open) {
    return lookAtShown(
        where, [] { return QApplication::activePopupWidget(); }, open);
}
