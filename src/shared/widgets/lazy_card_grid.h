#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <functional>

// A scrolling grid of cards, one per item, in which only the cards in view (and a row on either
// side) exist: cards are built as they scroll in and dropped as they scroll out, so a long list
// stays quick. The focused card stays while its item is listed, so the keyboard never loses its
// place, and Tab goes from the grid through the cards in the items' order. In a right-to-left
// interface the first column is on the right.
class LazyCardGrid final : public QScrollArea {
    Q_OBJECT

public:
    struct Shape {
        // Columns by the card-grid rules for the grid's width, each cell 1.1 times as high as
        // wide; otherwise one column of rows `rowHeight` high.
        bool responsive = true;
        // The widths from which a responsive grid has two and four columns.
        int twoColumnsFrom = 500;
        int fourColumnsFrom = 900;
        int rowHeight = 0;
        // The card is square at the top of its cell.
        bool squareCards = false;
        int sideMargin = 0;
        int topMargin = 0;
        // Between cells, across and down.
        int spacing = 0;
        // Room below the last row, so that it scrolls clear of what floats over the grid's foot.
        int bottomRoom = 0;
    };
    // Builds the card of the item at `index` as a child of `canvas`; the grid shows and places it.
    using MakeCard = std::function<QWidget*(int index, QWidget* canvas)>;
    // Brings a card, new or kept, up to date with the item now at `index`.
    using UpdateCard = std::function<void(QWidget* card, int index)>;

    LazyCardGrid(const Shape& shape, MakeCard make, UpdateCard update, QWidget* parent = nullptr);

    // The ids of items that have an `id`, in order.
    template <class Item> static QStringList idsOf(const QList<Item>& items) {
        QStringList ids;
        for (const Item& item : items)
            ids << item.id;
        return ids;
    }

    // The items in order, by id; lays the cards out again.
    void setIds(const QStringList& ids);
    // Places the cards in view again, building the ones that came into view.
    void layoutCards();

    const QStringList& ids() const { return _ids; }
    int columnCount() const { return _columns; }
    QWidget* card(const QString& id) const { return _cards.value(id); }
    // The cards that exist, in item order.
    QList<QWidget*> cards() const;

    template <class Card> Card* cardAs(const QString& id) const { return static_cast<Card*>(card(id)); }
    template <class Card> QList<Card*> cardsAs() const {
        QList<Card*> out;
        for (QWidget* card : cards())
            out << static_cast<Card*>(card);
        return out;
    }

protected:
    // The viewport's resizes: it gets its real size only once the view is laid out, which can be
    // after the owner's own resize (a tab built or restyled while hidden).
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    Shape _shape;
    MakeCard _make;
    UpdateCard _update;
    QStringList _ids;
    QHash<QString, QWidget*> _cards;
    int _columns = 1;
    bool _laying = false;
    bool _again = false;
    // Whether the Tab order lags the items: new items, or a card built since it was set.
    bool _tabOrderStale = true;
    QWidget* _canvas;
};
