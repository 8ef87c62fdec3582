#pragma once

#include "features/pages/models/page_model.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QToolButton;

// The drawing of a page's HTML as the page card shows it, made once per page content, width
// and colour and kept for the next paint (a long list scrolls without rendering HTML again).
// The HTML goes through the same safe rebuild and resource rule as every other HTML view.
namespace PageThumbnails {
QPixmap render(const QString& html, const QSize& size, const QColor& text, qreal devicePixelRatio);
// How many drawings were made since the start (for tests of the cache).
int renderCount();
} // namespace PageThumbnails

// One page of the pages tab: a 180-pixel tile with a live drawing of its HTML under a veil,
// the template it came from, its title, a public or private chip and a menu.
class PageCard final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal reveal READ reveal WRITE setReveal)

public:
    struct Colors {
        QColor primary500;
        QColor primary600;
        QColor border;
    };
    static constexpr int kHeight = 180;

    PageCard(const PageModel& page, std::function<void()> onTap, std::function<void()> onEdit,
             std::function<void()> onDelete, std::function<void()> onTogglePublic, const Colors& colors,
             QWidget* parent = nullptr);

    void setPage(const PageModel& page);
    void setColors(const Colors& colors);
    const PageModel& page() const { return _page; }
    QToolButton* menuButton() const { return _menu; }
    // The chip's text ("Page is now public" or "Page is now private").
    QString chipText() const;

    // The entry animation: 0 hidden 16 pixels below its place, 1 in place.
    qreal reveal() const { return _reveal; }
    void setReveal(qreal value);

    // Runs the menu entry of that value ("edit", "togglePublic", "delete").
    void runMenuEntry(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateAccessibleName();
    void buildMenu();

    PageModel _page;
    std::function<void()> _onTap;
    std::function<void()> _onEdit;
    std::function<void()> _onDelete;
    std::function<void()> _onTogglePublic;
    Colors _colors;
    qreal _reveal = 1;
    QToolButton* _menu;
};
