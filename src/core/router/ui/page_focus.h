#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// Where the keyboard focus goes among the navigator's pages. A page shown gets the control the
// user was on when they left it, else its first control; focus that falls onto a page's own
// frame (its control was rebuilt or went away) is handed on to a control again.
class PageFocus final : public QObject {
    Q_OBJECT

public:
    // `currentPage` answers the page on top, as the user sees it.
    explicit PageFocus(std::function<QWidget*()> currentPage);
    ~PageFocus() override;

    // After the pages changed: the page on top gets the focus.
    void focusCurrentPage();

private:
    void handFocusOn(QWidget* page, int attempt);
    // After the focused control of the page went away: its successor gets the focus.
    void handLostFocusOn(QWidget* page, const QList<QPointer<QWidget>>& successors);
    static QList<QPointer<QWidget>> successorsOf(const QWidget* page, QWidget* gone);
    static QWidget* firstControlOf(QWidget* page);
    static bool holdsFocusForPage(const QWidget* page, const QWidget* focused);
    static bool isFrame(const QWidget* widget);
    static QWidget* focusIn(const QWidget* page);
    // Remembers the control the user is on in the page shown, to give it back when they return;
    // focus that falls onto the page's own frame (its control was rebuilt or went away) is handed
    // on to a control again.
    void noteFocus(QWidget* before, QWidget* now);
    // The control remembered for the page, or the one of the same name in content built since.
    QWidget* rememberedControl(QWidget* page) const;
    // The shown controls of that name in the page, in the order they show in; where `control`
    // stands among those of its name.
    static QList<QWidget*> shownNamesakes(const QWidget* page, const QString& name);
    static int shownNamesake(const QWidget* page, QWidget* control);

    std::function<QWidget*()> _currentPage;
    struct Remembered {
        QPointer<QWidget> widget;
        QString name;
        int place = 0;
    };
    QHash<const QWidget*, Remembered> _lastFocusWithin;
    QMetaObject::Connection _focusWatch;
};
