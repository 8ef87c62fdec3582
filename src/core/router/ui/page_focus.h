#pragma once

#include <QHash>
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

    std::function<QWidget*()> _currentPage;
    struct Remembered {
        QPointer<QWidget> widget;
        QString name;
    };
    QHash<const QWidget*, Remembered> _lastFocusWithin;
    QMetaObject::Connection _focusWatch;
};
