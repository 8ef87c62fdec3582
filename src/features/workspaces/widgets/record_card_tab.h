#pragma once

#include "features/workspaces/widgets/workspace_card_tab.h"

#include <QList>
#include <QStringList>

// A workspace tab of cards that show one model each (a note, a summary, a goal book, a
// timeline): it keeps the list shown, makes each card with its tap (select) and double tap
// (open) wired, selects and recolours the cards and answers the titles the delete question
// names. Card is a selectable card with `Colors` and `setColors`; Model has an `id` and a
// `title`.
template <typename Card, typename Model> class RecordCardTab : public WorkspaceCardTab {
public:
    QList<Card*> visibleCards() const { return grid()->cardsAs<Card>(); }
    Card* cardFor(const QString& id) const { return grid()->cardAs<Card>(id); }

protected:
    using WorkspaceCardTab::WorkspaceCardTab;

    const QList<Model>& shownList() const { return _shown; }
    // Keeps the list to show and answers its ids in order, for readList.
    QStringList setShownList(QList<Model> list) {
        _shown = std::move(list);
        return LazyCardGrid::idsOf(_shown);
    }

    // The card of the model at that place, not selected, in cardColors().
    virtual Card* newCard(const Model& model, int index, QWidget* canvas) = 0;
    // Puts the model at that place on a card that may show another one.
    virtual void fillCard(Card* card, const Model& model, int index) = 0;
    virtual typename Card::Colors cardColors() const = 0;

    void recolour() override {
        const typename Card::Colors colors = cardColors();
        for (Card* card : visibleCards())
            card->setColors(colors);
    }
    QWidget* makeCard(int index, QWidget* canvas) override {
        const Model& model = _shown.at(index);
        Card* card = newCard(model, index, canvas);
        const QString id = model.id;
        connect(card, &Card::tapped, this, [this, id] { toggleSelection(id); });
        connect(card, &Card::doubleTapped, this, [this, id] { openRecord(id); });
        return card;
    }
    void updateCard(QWidget* card, int index) override {
        const Model& model = _shown.at(index);
        auto* shown = static_cast<Card*>(card);
        fillCard(shown, model, index);
        shown->setSelected(isSelected(model.id));
    }
    QString recordTitle(const QString& id) const override { return titleIn(_shown, id); }

private:
    QList<Model> _shown;
};
